#include "metagame/time_manager.h"

#include "metagame/slot_manager.h"
#include "platform/core/log.h"
#include "platform/core/scene_object.h"
#include "platform/core/world.h"
#include "platform/store/clocks.h"
#include "platform/store/preferences.h"

#include <algorithm>

namespace kast {

namespace {

// A countdown figure as shown: two digits from 00 to 09, plain decimal otherwise (a minus sign
// when negative).
std::string Figure(int value) {
    return value >= 0 && value <= 9 ? "0" + std::to_string(value) : std::to_string(value);
}

// Whole minutes of a span, toward zero (negative for a start ahead of the clock).
int64_t WholeMinutes(TimeSpan span) {
    return span.TotalMillisecondsExact() / 60000;
}

// Fewer whole minutes away than this: the clock was set back by half an hour or more.
constexpr int64_t kSetBackMinutes = -29;

} // namespace

std::string timeManager::FormatStoredTime(const DateTime& utc) {
    return utc.Format(kStoredForm);
}

bool timeManager::ParseStoredTime(std::string_view text, DateTime& out) {
    return DateTime::TryParseExact(text, kStoredForm, DateTime::Kind::Utc, out);
}

void timeManager::SetDateTime(const char* key, const DateTime& value) {
    Preferences::SetString(key, FormatStoredTime(value));
}

DateTime timeManager::GetDateTime(const char* key, const DateTime& defaultValue) {
    return ReadDateTime(key).value_or(defaultValue);
}

std::optional<DateTime> timeManager::ReadDateTime(const char* key) {
    if (!Preferences::HasKey(key)) {
        return std::nullopt;
    }
    const std::string text = Preferences::GetString(key, "");
    DateTime parsed;
    if (ParseStoredTime(text, parsed)) {
        return parsed;
    }
    log::Warning("\"", key, "\" holds \"", text, "\", which is not a date of the form ", kStoredForm,
                 "; it counts as no date");
    return std::nullopt;
}

float timeManager::StoredSpins() {
    return Preferences::GetFloat(VALUE_SPIN, kMaxSpins);
}

float timeManager::CurrentSpins() {
    if (SlotManager* slot = SlotManager::Instance) {
        return slot->Spins_value;
    }
    return StoredSpins();
}

float timeManager::AddSpins(float n, PreferenceBatch& batch) {
    if (SlotManager* slot = SlotManager::Instance) {
        slot->Spins_value += n;
        slot->RefreshSpins(batch);
        return slot->Spins_value;
    }
    const float count = std::min(StoredSpins() + n, kMaxSpins);
    batch.SetFloat(VALUE_SPIN, count);
    return count;
}

void timeManager::Awake() {
    if (Instance != nullptr && Instance != this) {
        // The run's timer is alive and has granted this run's bonus: this copy goes.
        m_idle = true;
        world().Destroy(gameObject());
        return;
    }
    Instance = this;
    world().DontDestroyOnLoad(gameObject());
}

void timeManager::OnDestroy() {
    if (Instance == this) {
        Instance = nullptr;
    }
}

void timeManager::Start() {
    if (m_idle) {
        return;
    }
    offLineBonus();
    StartRoutine(MainTimer());
}

DateTime timeManager::PeriodStart(const DateTime& now, const std::optional<DateTime>& stored,
                                  PreferenceBatch& batch) {
    if (stored && WholeMinutes(now - *stored) >= kSetBackMinutes) {
        return *stored;
    }
    if (stored) {
        // Only a clock set back can put the start ahead; waiting for it would hold the spins back
        // for as long, and the countdown's minutes and seconds would not tell.
        log::Warning("\"", LAST_SAVE_TIME, "\" ", FormatStoredTime(*stored),
                     " lies half an hour or more ahead of the clock (", FormatStoredTime(now),
                     "); the refill period starts now");
    }
    const std::string text = FormatStoredTime(now);
    batch.SetString(LAST_SAVE_TIME, text);
    DateTime start = now;
    ParseStoredTime(text, start); // to the second, as stored
    return start;
}

void timeManager::offLineBonus() {
    const DateTime now = Clocks::NowUtc();
    float count = CurrentSpins();
    m_counting = count < kMaxSpins;
    if (!m_counting) {
        return;
    }
    const std::optional<DateTime> stored = ReadDateTime(LAST_SAVE_TIME);
    const DateTime last = stored.value_or(now);
    const TimeSpan away = now - last;
    const int64_t minutes = WholeMinutes(away);
    PreferenceBatch batch;
    if (minutes >= kSetBackMinutes) {
        // One refill for the period under way, one more per half hour away; ten fill any count.
        const int64_t refills = std::min<int64_t>(minutes / 30 + 1, 10);
        count = AddSpins(kSpinsPerRefill * static_cast<float>(refills), batch);
        m_counting = count < kMaxSpins;
    }
    if (m_counting && away >= ThreeHour) {
        // The bonus paid the whole periods away: the countdown goes on with the one under way.
        batch.SetString(LAST_SAVE_TIME, FormatStoredTime(last + WholePeriodsIn(away)));
    } else if (m_counting) {
        PeriodStart(now, stored, batch); // no start stored, a damaged one, or one ahead of the clock
    }
    if (!batch.Empty()) {
        Preferences::Store().Commit(batch);
    }
}

Routine timeManager::MainTimer() {
    while (true) {
        Step();
        co_await WaitSeconds{kStepSeconds};
    }
}

void timeManager::Step() {
    if (CurrentSpins() >= kMaxSpins) {
        // Full: nothing counts, and the next spin spent starts a whole period.
        m_counting = false;
        ShowLeft(ThreeHour);
        return;
    }
    const DateTime now = Clocks::NowUtc();
    PreferenceBatch batch;
    // Spins short with no period under way (the slot machine's first ten, a count the store held
    // with no start) start one now, so the countdown the player sees runs.
    DateTime start = PeriodStart(now, m_counting ? ReadDateTime(LAST_SAVE_TIME) : std::nullopt, batch);
    m_counting = true;
    TimeSpan elapsed = now - start;
    if (elapsed >= ThreeHour) {
        // Every period that ended since the last step pays, however long that step took.
        const int64_t periods = elapsed.TotalMillisecondsExact() / ThreeHour.TotalMillisecondsExact();
        const float count =
            AddSpins(kSpinsPerRefill * static_cast<float>(std::min<int64_t>(periods, 10)), batch);
        if (count < kMaxSpins) {
            start = start + WholePeriodsIn(elapsed);
            batch.SetString(LAST_SAVE_TIME, FormatStoredTime(start));
            elapsed = now - start;
        } else {
            m_counting = false; // "LastSaveTime" keeps the old start
        }
    }
    if (!batch.Empty()) {
        Preferences::Store().Commit(batch);
    }
    ShowLeft(m_counting ? ThreeHour - elapsed : ThreeHour);
}

TimeSpan timeManager::WholePeriodsIn(TimeSpan span) const {
    const int64_t period = ThreeHour.TotalMillisecondsExact();
    return TimeSpan::FromMilliseconds(span.TotalMillisecondsExact() / period * period);
}

void timeManager::ShowLeft(TimeSpan left) {
    mm = Figure(left.Minutes());
    ss = Figure(left.Seconds());
}

void timeManager::StartMainTimer() {
    if (timerWasActive && m_counting) {
        return;
    }
    if (CurrentSpins() >= kMaxSpins) {
        return;
    }
    SetDateTime(LAST_SAVE_TIME, Clocks::NowUtc());
    m_counting = true;
    timerWasActive = true;
    Step();
}

} // namespace kast
