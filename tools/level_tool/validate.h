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

// Checks one level template as the game would load it: it builds without a content fault, its
// root is a layout with a quest, it holds a hero or a hostage, its goal exists for the quest,
// lies in the play area and can be reached by whoever must reach it, its containers and key
// pins were baked, and its matter stays within what a level can carry. Every fault names the
// file and the object.
void ValidateLevel(const std::string& file, ContentErrors& errors);
// The same for a template given as JSON (`file` names it in the faults).
void ValidateLevelJson(const Json& level, const std::string& file, ContentErrors& errors);

// The catalogue (its files exist and are levels, its skips name templates and leave one to
// replay), every level it lists, every level source and every recorded winning input.
void ValidateAll(ContentErrors& errors);

} // namespace kast::level_tool
