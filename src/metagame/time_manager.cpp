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
    if (!Preferences::HasKey(key)) {
        return defaultValue;
    }
    const std::string text = Preferences::GetString(key, "");
    DateTime parsed;
    if (ParseStoredTime(text, parsed)) {
        return parsed;
    }
    log::Warning("\"", key, "\" holds \"", text, "\", which is not a date of the form ", kStoredForm,
                 "; it reads as ", FormatStoredTime(defaultValue));
    return defaultValue;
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

DateTime timeManager::PeriodStart(const DateTime& now) {
    const std::string text = Preferences::GetString(LAST_SAVE_TIME, "");
    if (text.empty() && !Preferences::HasKey(LAST_SAVE_TIME)) {
        return now;
    }
    DateTime start;
    if (ParseStoredTime(text, start)) {
        return start;
    }
    log::Warning("\"", LAST_SAVE_TIME, "\" holds \"", text, "\", which is not a date of the form ", kStoredForm,
                 "; the refill period starts now");
    SetDateTime(LAST_SAVE_TIME, now);
    ParseStoredTime(FormatStoredTime(now), start); // to the second, as stored
    return start;
}

void timeManager::offLineBonus() {
    const DateTime now = Clocks::NowUtc();
    const DateTime last = PeriodStart(now);
    const TimeSpan away = now - last;
    const int64_t minutes = away.TotalMillisecondsExact() / 60000; // toward zero
    float count = CurrentSpins();
    m_counting = count < kMaxSpins;
    if (count >= kMaxSpins || minutes < -29) {
        return;
    }
    // One refill for the period under way, one more per half hour away; ten fill any count.
    const int64_t refills = std::min<int64_t>(minutes / 30 + 1, 10);
    PreferenceBatch batch;
    count = AddSpins(kSpinsPerRefill * static_cast<float>(refills), batch);
    m_counting = count < kMaxSpins;
    if (m_counting && away >= ThreeHour) {
        // The bonus paid the whole periods away: the countdown goes on with the one under way.
        const int64_t whole = away.TotalMillisecondsExact() / ThreeHour.TotalMillisecondsExact();
        batch.SetString(LAST_SAVE_TIME,
                        FormatStoredTime(last + TimeSpan::FromMilliseconds(whole * ThreeHour.TotalMillisecondsExact())));
    }
    Preferences::Store().Commit(batch);
}

Routine timeManager::MainTimer() {
    while (true) {
        Step();
        co_await WaitSeconds{kStepSeconds};
    }
}

void timeManager::Step() {
    if (!m_counting || CurrentSpins() >= kMaxSpins) {
        // Full, or no period started yet: the next one will be a whole one.
        m_counting = m_counting && CurrentSpins() < kMaxSpins;
        ShowLeft(ThreeHour);
        return;
    }
    const DateTime now = Clocks::NowUtc();
    DateTime start = PeriodStart(now);
    TimeSpan elapsed = now - start;
    if (elapsed >= ThreeHour) {
        // Every period that ended since the last step pays, however long that step took.
        const int64_t periods = elapsed.TotalMillisecondsExact() / ThreeHour.TotalMillisecondsExact();
        PreferenceBatch batch;
        const float count = AddSpins(kSpinsPerRefill * static_cast<float>(std::min<int64_t>(periods, 10)), batch);
        if (count < kMaxSpins) {
            start = start + TimeSpan::FromMilliseconds(periods * ThreeHour.TotalMillisecondsExact());
            batch.SetString(LAST_SAVE_TIME, FormatStoredTime(start));
            elapsed = now - start;
        } else {
            m_counting = false; // "LastSaveTime" keeps the old start
        }
        Preferences::Store().Commit(batch);
        if (!m_counting) {
            ShowLeft(ThreeHour);
            return;
        }
    }
    ShowLeft(ThreeHour - elapsed);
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
