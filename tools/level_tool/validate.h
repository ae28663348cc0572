#pragma once

#include <string>

#include "platform/content/content_error.h"
#include "platform/content/json_fields.h"

namespace kast::level_tool {

// The play area inside the view: the top holds the level label and quest banner, the bottom the
// banner ad.
struct PlayArea {
    static constexpr float kMinX = -2.6f;
    static constexpr float kMaxX = 2.6f;
    static constexpr float kMinY = -4.2f;
    static constexpr float kMaxY = 3.6f;
};

// What every screen from 3:4 to 9:21 shows of a level: the play camera's view on a 9:16 screen,
// 5.625 x 10 world units centred on the origin (a taller screen shows more above and below, a
// wider one more beside). Every wall and pin, rings included, lies inside it.
struct View {
    static constexpr float kHalfWidth = 2.8125f;
    static constexpr float kHalfHeight = 5.0f;
};

// Checks one level template as the game would load it: it builds without a content fault, its
// root is a layout with a quest, it holds a hero or a hostage, its goal exists for the quest,
// lies in the play area and can be reached by whoever must reach it, its walls and pins are in
// the view, its containers and key pins were baked, and its matter stays within what a level can
// carry. Every fault names the
// file and the object.
void ValidateLevel(const std::string& file, ContentErrors& errors);
// The same for a template given as JSON (`file` names it in the faults).
void ValidateLevelJson(const Json& level, const std::string& file, ContentErrors& errors);

// The catalogue (its files exist and are levels, its skips name templates and leave one to
// replay), every level it lists, every level source and every recorded winning input.
void ValidateAll(ContentErrors& errors);

} // namespace kast::level_tool
