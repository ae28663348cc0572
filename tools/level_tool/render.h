#pragma once

#include <string>

namespace kast::level_tool {

struct RenderSettings {
    int width = 360;
    int height = 640;
    float seconds = 1.0f; // of play before the picture: the loading cover has faded by then
};

// Writes a PNG picture of a level as it looks when play begins; false when it cannot.
bool RenderLevel(int levelNumber, const std::string& path, const RenderSettings& settings);

} // namespace kast::level_tool
