#pragma once

#include "platform/core/component.h"
#include "platform/core/routine.h"
#include "platform/store/date_time.h"

#include <optional>
#include <string>
#include <string_view>

namespace kast {

class PreferenceBatch;

// The spin refill timer: spins come back 5 at a time every refill period (29 min 59 s) up to 50,
// while the app runs (a countdown the slot machine shows as minutes and seconds) and for the time
// the app was closed (the offline bonus, granted when the timer starts).
//
// One timer serves the whole run: the first one created registers and survives scene changes; a
// copy in a scene loaded again removes itself, so coming back to a scene grants no second bonus.
// Its countdown runs for the whole run, once a second: while spins are short it counts the period
// that began at "LastSaveTime" down and refills at its end, for every whole period that passed
// (a hitch, a slow step or a paused app lets none slip); while they are full it rests at 29:59, and
// the next spin spent starts a new period. Spins short with no start to count from (none stored,
// a damaged text, a start half an hour or more ahead of a clock that was set back) start a period
// at once, so that the countdown on screen always runs.
//
// Where the spin count lives: in the slot machine while its scene is open (it shows and stores
// every change, a refill included), otherwise in the store under "valueSpin". A refill writes the
// count and the new period start in one commit.
class timeManager : public Component {
public:
    static constexpr const char* LAST_SAVE_TIME = "LastSaveTime";
    static constexpr const char* VALUE_SPIN = "valueSpin";
    static constexpr float kMaxSpins = 50.0f;
    static constexpr float kSpinsPerRefill = 5.0f;
    static constexpr float kStepSeconds = 1.0f; // between countdown steps, game time
    // The stored date form, e.g. 2024-03-05 14:07:09Z (UTC, whole seconds).
    static constexpr std::string_view kStoredForm = DateTime::UniversalSortablePattern;

    // The registered timer.
    static inline timeManager* Instance = nullptr;

    std::string mm = "29";         // minutes left in the period, as shown
    std::string ss = "59";         // seconds left, as shown
    TimeSpan ThreeHour{0, 29, 59}; // the refill period
    bool timerWasActive = false;   // StartMainTimer started a period in this run

    // Stores `value` under `key` in the stored form (a UTC reading, to the second).
    static void SetDateTime(const char* key, const DateTime& value);
    // The parse of the text under `key`, or `defaultValue` when the key is absent or its text is
    // not in the stored form (which is logged).
    static DateTime GetDateTime(const char* key, const DateTime& defaultValue);
    // The parse of the text under `key`; nothing when the key is absent or its text is not in the
    // stored form (logged).
    static std::optional<DateTime> ReadDateTime(const char* key);
    // The stored form of a UTC reading, and its parse: all of the text, exactly that form.
    static std::string FormatStoredTime(const DateTime& utc);
    static bool ParseStoredTime(std::string_view text, DateTime& out);

    // The stored spin count; an absent key reads as full.
    static float StoredSpins();
    // The spin count as the player has it now: the open slot machine's, else the stored one.
    static float CurrentSpins();
    // Adds `n` spins, capped at 50, where the count lives now (the open slot machine shows them at
    // once), and puts the count to store into `batch`. Returns the count.
    static float AddSpins(float n, PreferenceBatch& batch);

    // Grants the spins for the time since "LastSaveTime": one refill for any time under half an
    // hour (a clock set back by less than that included), one more per half hour; nothing once
    // the clock was set back by half an hour or more.
    void offLineBonus();
    // The countdown: a step now, then one a second for as long as the timer lives.
    Routine MainTimer();
    // A spin was spent: starts a refill period now, unless one was already started in this run and
    // still runs. Nothing while the spins are full.
    void StartMainTimer();

    // A period is under way: the countdown counts toward a refill.
    bool counting() const { return m_counting; }

    void Awake() override;
    // The first frame: the offline bonus, then the countdown.
    void Start() override;
    void OnDestroy() override;

private:
    // One countdown step: refills for every period that has passed, then the texts.
    void Step();
    // The start of the period under way: `stored`, unless there is none or it lies half an hour or
    // more ahead of `now` (a clock set back, logged); then the period starts at `now`, and the new
    // start goes into `batch`. So a countdown always runs, and never shows more than 59:59.
    DateTime PeriodStart(const DateTime& now, const std::optional<DateTime>& stored, PreferenceBatch& batch);
    // The whole refill periods within `span`.
    TimeSpan WholePeriodsIn(TimeSpan span) const;
    void ShowLeft(TimeSpan left);

    bool m_counting = false;
    bool m_idle = false; // a copy that found a registered timer; it is on its way out
};

} // namespace kast
