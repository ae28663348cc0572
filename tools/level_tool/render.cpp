/*
 * Takes a level's picture in a child process, which writes the PNG itself and returns a single
 * word, so a crash and a failed screenshot both come back as false.
 */
#include "level_tool/render.h"

#include "level_tool/game_process.h"
#include "platform/core/log.h"

namespace kast::level_tool {

bool RenderLevel(int levelNumber, const std::string& path, const RenderSettings& settings) {
    bool ok = false;
    std::string result = RunInChild(
        [&] {
            log::SetEnabled(false);
            HeadlessGame game(levelNumber, 1, settings.width, settings.height);
            return std::string(game.loaded() && game.Screenshot(path, settings.seconds) ? "ok" : "failed");
        },
        &ok);
    return ok && result == "ok";
}

} // namespace kast::level_tool
