// Date texts the game stores and reads back: the daily-reward text ("9_7") that decides whether
// today's gift was claimed, and the exact patterns the date reader takes. The first byte picks
// the pattern and the clock's day; a text that reads must read again, once written, to the same
// date.
#include "fuzz/fuzz_support.h"

#include "game/utils.h"
#include "platform/store/clocks.h"
#include "platform/store/date_time.h"
#include "platform/store/fake_clock.h"
#include "platform/store/memory_preference_store.h"
#include "platform/store/preferences.h"

using namespace kast;

extern "C" int LLVMFuzzerInitialize(int* /*argc*/, char*** /*argv*/) {
    fuzz::QuietHeadless();
    Preferences::Use(std::make_unique<MemoryPreferenceStore>());
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) {
        return 0;
    }
    static constexpr std::string_view kPatterns[] = {"d_M", DateTime::UniversalSortablePattern,
                                                     "yyyy-MM-dd", "HH:mm:ss"};
    const std::string_view pattern = kPatterns[data[0] % std::size(kPatterns)];
    const std::string text(fuzz::Text(data + 1, size - 1));

    DateTime read;
    if (DateTime::TryParseExact(text, pattern, DateTime::Kind::Local, read)) {
        DateTime again;
        fuzz::Check(DateTime::TryParseExact(read.Format(pattern), pattern, DateTime::Kind::Local, again),
                    "a date written out does not read again");
        fuzz::Check(again == read, "a date read again is another date");
    }

    // Whatever the store holds as the reward text, the gift is claimed today only when it names
    // today.
    Clocks::Use(std::make_unique<FakeClock>(DateTime(2026, 1 + data[0] % 12, 1 + data[0] % 28, 12, 0, 0)));
    Preferences::SetString(Utils::KEY_DAILY_REWARD, text);
    fuzz::Check(Utils::IsClaimReward() == (text == Utils::TodayRewardText()), "the gift's day was misread");
    fuzz::Check(Utils::IsRewardText(Utils::TodayRewardText()), "today's text is not of the reward form");
    return 0;
}
