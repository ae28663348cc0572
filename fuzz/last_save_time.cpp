// The stored start of the spin refill period, "LastSaveTime": any text, read as the spin timer
// reads it when the app starts with any spin count. The reader takes one form only, so a text that
// reads is the very text the game would write for that date. Whatever the text, the start-up bonus
// never takes spins or passes 50, the countdown shows two-digit minutes and seconds under an hour,
// and an hour later the spins have grown: a damaged or impossible start never holds them back.
//
// The first byte picks the spin count, the second whether the key is stored at all; the rest is
// the text.
#include "fuzz/fuzz_support.h"
#include "metagame/time_manager.h"
#include "platform/core/scene_object.h"
#include "platform/core/world.h"
#include "platform/store/clocks.h"
#include "platform/store/fake_clock.h"
#include "platform/store/memory_preference_store.h"
#include "platform/store/preferences.h"

#include <string>

using namespace kast;

namespace {

const DateTime kNow(2026, 3, 14, 9, 30, 0, 250, DateTime::Kind::Utc);

bool IsFigure(const std::string& text) {
    return text.size() == 2 && text[0] >= '0' && text[0] <= '5' && text[1] >= '0' && text[1] <= '9';
}

float Spins() {
    return Preferences::GetFloat(timeManager::VALUE_SPIN, -1.0f);
}

// Runs the world past the countdown's next step (a frame is cut to a third of a second).
void NextStep(World& world) {
    for (int i = 0; i < 4; ++i) {
        world.Frame(timeManager::kStepSeconds / 3.0f);
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* /*argc*/, char*** /*argv*/) {
    fuzz::QuietHeadless();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) {
        return 0;
    }
    const float before = static_cast<float>(data[0] % 51);
    const bool stored = data[1] % 4 != 0;
    const std::string text(fuzz::Text(data + 2, size - 2));

    DateTime parsed;
    const bool reads = timeManager::ParseStoredTime(text, parsed);
    if (reads) {
        fuzz::Check(timeManager::FormatStoredTime(parsed) == text,
                    "a start read from a text not in the written form");
    }

    Preferences::Use(std::make_unique<MemoryPreferenceStore>());
    auto clock = std::make_unique<FakeClock>(kNow);
    FakeClock& fake = *clock;
    Clocks::Use(std::move(clock));
    Preferences::SetFloat(timeManager::VALUE_SPIN, before);
    if (stored) {
        Preferences::SetString(timeManager::LAST_SAVE_TIME, text);
        fuzz::Check(timeManager::GetDateTime(timeManager::LAST_SAVE_TIME, kNow) == (reads ? parsed : kNow),
                    "the stored start read as another date");
    }

    World world;
    timeManager* timer = world.CreateObject("TimeManager").AddComponent<timeManager>();
    world.Frame(1.0f / 60.0f); // the bonus, then the first countdown step

    const float after = Spins();
    fuzz::Check(after >= before && after <= timeManager::kMaxSpins,
                "the start-up bonus took spins or passed 50");
    if (!(stored && reads)) {
        fuzz::Check(after == std::min(before + timeManager::kSpinsPerRefill, timeManager::kMaxSpins),
                    "no start to count from paid other than one refill");
    }
    fuzz::Check(IsFigure(timer->mm) && IsFigure(timer->ss), "the countdown is not two figures under an hour");
    if (after < timeManager::kMaxSpins) {
        DateTime start;
        fuzz::Check(
            timeManager::ParseStoredTime(Preferences::GetString(timeManager::LAST_SAVE_TIME, ""), start),
            "spins short, and no start stored to count from");
        fuzz::Check(start <= kNow + TimeSpan(0, 30, 0) && kNow - start < timer->ThreeHour,
                    "the stored start lies outside the countdown");

        fake.Advance(TimeSpan(1, 0, 0));
        NextStep(world);
        fuzz::Check(Spins() > after, "an hour passed and no refill came");
        fuzz::Check(IsFigure(timer->mm) && IsFigure(timer->ss),
                    "the countdown is not two figures under an hour");
    }
    return 0;
}
