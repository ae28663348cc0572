#pragma once

#include "platform/core/fields.h"

#include <string>
#include <vector>

namespace kast {

// The achievement catalogue: staged counters with coin rewards. An achievement's index in `infos`
// is its index everywhere (save list, panel rows) and is fixed by what play reports: 0 won levels,
// 1 won collect quests, 2 saved hostages, 3 opened chests, 4 killed enemies. Read-only once
// loaded. The file, catalogues/achievements.json:
//   { "infos": [ { "name": "Adventurer", "des": "Levels to win: xx",
//                  "contents": [ { "numberReward": 50, "numberRequire": 1 }, ... ] }, ... ] }
class DataAchievement {
public:
    static constexpr const char* kDefaultPath = "catalogues/achievements.json";
    static constexpr int kReportedCount = 5; // the indices play reports progress on

    // One stage: the count that completes it and the coins its claim pays.
    struct Content {
        int numberReward = 0;
        int numberRequire = 1;

        void Describe(Fields& f) {
            f("numberReward", numberReward);
            f("numberRequire", numberRequire);
        }
    };

    struct Info {
        std::string des;               // every "xx" shows the current stage's required count
        std::string name;              // shown followed by the 1-based stage number
        std::vector<Content> contents; // never empty once loaded

        void Describe(Fields& f) {
            f("des", des);
            f("name", name);
            f("contents", contents);
        }

        // The stage shown and compared for a saved stage index: the last stage once it is passed.
        int ClampStage(int savedStage) const;
        const Content& Stage(int savedStage) const {
            return contents[static_cast<size_t>(ClampStage(savedStage))];
        }
        // The description with the required count of that stage in place of every "xx".
        std::string Description(int savedStage) const;
    };

    std::vector<Info> infos;

    void Describe(Fields& f) { f("infos", infos); }
    int Count() const { return static_cast<int>(infos.size()); }

    // Reads a catalogue file. Faults are logged with the file and the key: an achievement without
    // stages gets one worth nothing (require 1, reward 0), a requirement below 1 reads as 1 and a
    // negative reward as 0, and achievements missing up to the five that play reports on are
    // filled in the same way, so that every report lands somewhere.
    static DataAchievement Load(const std::string& path = kDefaultPath);
};

} // namespace kast
