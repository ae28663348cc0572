/*
 * Plays a level with no input in a child process and reads the JSON it sends back into an
 * IdleResult, where a child that failed or sent something unreadable becomes an error, not an
 * outcome.
 */
#include "level_tool/idle_check.h"

#include "level_tool/game_process.h"
#include "platform/content/json_fields.h"
#include "platform/core/log.h"

namespace kast::level_tool {

IdleResult IdleCheck(int levelNumber, float seconds) {
    bool ok = false;
    const std::string text = RunInChild(
        [levelNumber, seconds] {
            log::SetEnabled(false);
            HeadlessGame game(levelNumber);
            if (!game.loaded()) {
                return Json{{"error", "the play scene did not load"}}.dump();
            }
            PlayResult r = game.Play(InputScript{}, seconds);
            return Json{{"outcome", OutcomeName(r.outcome)}, {"decidedAt", r.decidedAt}}.dump();
        },
        &ok);
    IdleResult result;
    // Parsing without exceptions turns broken text into a discarded value; that is no object, so
    // the test below catches it too.
    Json j = Json::parse(text, nullptr, false);
    if (!ok || !j.is_object()) {
        result.error = "the untouched play crashed";
        return result;
    }
    result.error = j.value("error", std::string());
    result.outcome = j.value("outcome", std::string("none"));
    result.decidedAt = j.value("decidedAt", -1.0);
    return result;
}

} // namespace kast::level_tool
