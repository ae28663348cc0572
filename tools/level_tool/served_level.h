#pragma once

#include <string>

#include "level_tool/level_source.h"

namespace kast::level_tool {

// A level played before it is written where the game reads it: a level open in the editor, or a
// copy of a source the solver was handed. Its baked template is served to the content loader
// under the path its bake would be written to, and the catalogue lists it there (appended at the
// end when the catalogue does not name it yet), so the game plays it, tutorial rules and all,
// exactly as it would play the written file. What is served lasts until the content cache is
// cleared; forked plays see it too.
struct ServedLevel {
    std::string bakedPath; // "levels/level_007.json"
    int levelNumber = 0;   // its place in the catalogue, 1 for the first
    bool listed = false;   // the catalogue on disk already names it
};

// Serves `baked` as the template of `sourceFile` ("levels/src/level_007.json").
ServedLevel ServeBaked(const std::string& sourceFile, const Json& baked);

// Bakes a source and serves the result; false, with the faults in `errors`, when it does not bake.
bool ServeSource(const LevelSource& source, ServedLevel& out, ContentErrors& errors);

} // namespace kast::level_tool
