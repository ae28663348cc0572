/*
 * Hands a baked level to the content loader from memory, so that it can be played without its file
 * being written. The baked path is looked up in the catalogue on disk to get the level's number;
 * if it is not there, an extended copy of the catalogue is provided as well. Serving has to come
 * before the play that uses the returned number.
 */
#include "level_tool/served_level.h"

#include "game/level_config.h"
#include "level_tool/bake.h"
#include "platform/content/content.h"

#include <algorithm>

namespace kast::level_tool {

ServedLevel ServeBaked(const std::string& sourceFile, const Json& baked) {
    ServedLevel served;
    served.bakedPath = BakedPathFor(sourceFile);
    std::vector<std::string> levels = CatalogueLevels();
    auto at = std::find(levels.begin(), levels.end(), served.bakedPath);
    served.listed = at != levels.end();
    if (!served.listed) {
        std::string text;
        Json catalogue = ReadContentText(LevelConfig::kDefaultPath, text) ? Json::parse(text, nullptr, false)
                                                                          : Json::object();
        if (!catalogue.is_object()) {
            catalogue = Json::object();
        }
        if (!catalogue.contains("lstAllLevel") || !catalogue["lstAllLevel"].is_array()) {
            catalogue["lstAllLevel"] = Json::array();
        }
        catalogue["lstAllLevel"].push_back(served.bakedPath);
        levels.push_back(served.bakedPath);
        // Appending may move the vector's storage, so the iterator is taken again. After 5 listed
        // levels the new one sits at index 5 and is level 6.
        at = levels.end() - 1;
        Content::Provide(LevelConfig::kDefaultPath, std::move(catalogue));
    }
    served.levelNumber = static_cast<int>(at - levels.begin()) + 1;
    Content::Provide(served.bakedPath, baked);
    return served;
}

bool ServeSource(const LevelSource& source, ServedLevel& out, ContentErrors& errors) {
    Json baked;
    if (!Bake(source, baked, errors)) {
        return false;
    }
    out = ServeBaked(source.file, baked);
    return true;
}

} // namespace kast::level_tool
