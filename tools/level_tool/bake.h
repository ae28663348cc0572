#pragma once

#include <string>

#include "level_tool/level_source.h"
#include "platform/core/scene_object.h"

namespace kast::level_tool {

// What a bake did to a level.
struct BakeReport {
    int particles = 0; // particles the container fill added
    int keyPins = 0;   // key pins listed by the layout
    int pins = 0;      // pins whose rest position was recorded
};

// The design-time steps of a level, run on its source: every matter container is filled once
// from the source's seed, the key pins are collected once, and every pin's start (and a free
// pin's end) is recorded. The result is the template the game loads; it keeps the source's
// prefab instances, adds the particles as instances of their templates with what the fill drew,
// and lists the particles and key pins by id. Baking the result again changes nothing.
// False, with the faults in `errors`, when the source does not build.
bool Bake(const LevelSource& source, Json& baked, ContentErrors& errors, BakeReport* report = nullptr);

// The scene object a reference's target belongs to (the object itself, or the owner of the
// transform or component); nullptr for none. Files name targets by that object's id.
SceneObject* OwnerOf(Object* target);

// The house layout of a level file: small values on one line, two-space indents, a final newline.
std::string FormatLevelJson(const Json& doc);

// Bakes one source file into the text of its template.
bool BakeFile(const std::string& sourceFile, std::string& text, ContentErrors& errors, BakeReport* report = nullptr);

} // namespace kast::level_tool
