/*
 * Loads the achievement catalogue and answers stage questions about it. Load reads the file, then
 * repairs it in place, so later code can index stages without checks. Description goes through
 * Stage and ClampStage, and both rely on the non-empty stage lists that Load guarantees.
 */
#include "metagame/data_achievement.h"

#include "platform/content/content.h"
#include "platform/core/log.h"

namespace kast {

// With three stages, last is 2: a saved 5 gives 2, a saved 1 stays 1 and a saved -1 gives 0.
int DataAchievement::Info::ClampStage(int savedStage) const {
    const int last = static_cast<int>(contents.size()) - 1;
    return savedStage < last ? (savedStage < 0 ? 0 : savedStage) : last;
}

std::string DataAchievement::Info::Description(int savedStage) const {
    const std::string count = std::to_string(Stage(savedStage).numberRequire);
    std::string out;
    for (size_t i = 0; i < des.size();) {
        // Near the end of the text compare sees fewer than two characters and cannot match, so a
        // lone final x is copied as it is.
        if (des.compare(i, 2, "xx") == 0) {
            out += count;
            i += 2;
        } else {
            out += des[i++];
        }
    }
    return out;
}

DataAchievement DataAchievement::Load(const std::string& path) {
    DataAchievement data;
    kast::Content::ReadDescribed(path, data, "an achievement catalogue is an object { \"infos\": [...] }");
    for (size_t i = 0; i < data.infos.size(); ++i) {
        Info& info = data.infos[i];
        if (info.contents.empty()) {
            log::Error(path, ": achievement ", i, " (", info.name,
                       ") has no stage; it gets one worth nothing");
            // The order is reward, then requirement.
            info.contents.push_back({0, 1});
        }
        for (size_t s = 0; s < info.contents.size(); ++s) {
            Content& stage = info.contents[s];
            if (stage.numberRequire < 1) {
                log::Warning(path, ": achievement ", i, " stage ", s, " requires ", stage.numberRequire,
                             "; it reads as 1");
                stage.numberRequire = 1;
            }
            if (stage.numberReward < 0) {
                log::Warning(path, ": achievement ", i, " stage ", s, " pays ", stage.numberReward,
                             "; it reads as 0");
                stage.numberReward = 0;
            }
        }
    }
    if (data.Count() < kReportedCount) {
        log::Error(path, ": the catalogue holds ", data.Count(), " achievements; play reports on ",
                   kReportedCount, ", the missing ones are filled in");
        // Count is read again on each pass, so a catalogue of three gains "Achievement 4" and
        // "Achievement 5".
        while (data.Count() < kReportedCount) {
            data.infos.push_back({"", "Achievement " + std::to_string(data.Count() + 1), {{0, 1}}});
        }
    }
    return data;
}

} // namespace kast
