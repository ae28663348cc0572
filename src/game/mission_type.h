#pragma once

#include "game/map_level_manager.h"
#include "platform/core/fields.h"

#include <string>

namespace kast {

// The quest banner of one quest type: its icon and its text, authored on the play controller.
struct MissionType {
    MapLevelManager::QUEST_TYPE questType = MapLevelManager::QUEST_TYPE::NONE;
    std::string spr_;     // the banner icon: a sprite name
    std::string strQuest; // shown upper-cased after the level number

    void Describe(Fields& f) {
        f("questType", questType, MapLevelManager::kQuestTypeNames);
        f("spr_", spr_);
        f("strQuest", strQuest);
    }
};

} // namespace kast
