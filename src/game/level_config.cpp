/*
 * Reads the level catalogue and decides which template a level index plays. Load and Read fill a
 * LevelConfig through its field description, then check it, logging problems without rejecting the
 * result. TemplateForLevel serves advancing and may draw at random; TemplateAtStart keeps the
 * stored choice and falls back to it only when that choice is no valid index.
 */
#include "game/level_config.h"

#include "platform/content/content.h"
#include "platform/core/log.h"
#include "platform/core/random.h"

#include <algorithm>

namespace kast {

namespace {
constexpr const char* kShape = "a level catalogue is an object { \"lstAllLevel\": [...], ... }";

void CheckRead(const LevelConfig& config, const std::string& path) {
    // A bad entry stays in the list, but it matches no index in ReplayCandidates and so excludes
    // nothing.
    for (int skip : config.levelSkips) {
        if (!config.IsValidIndex(skip)) {
            log::Warning(path, ": levelSkips names ", skip, ", which is no template of the catalogue");
        }
    }
    if (config.lstAllLevel.empty()) {
        log::Error(path, ": the level catalogue holds no template");
    }
}
} // namespace

LevelConfig LevelConfig::Load(const std::string& path, ContentErrors* errors) {
    LevelConfig config;
    Content::ReadDescribed(path, config, kShape, errors);
    CheckRead(config, path);
    return config;
}

LevelConfig LevelConfig::Read(const Json& file, const std::string& path, ContentErrors* errors) {
    LevelConfig config;
    Content::ReadDescribedJson(file, path, [&config](Fields& f) { config.Describe(f); }, kShape, errors);
    CheckRead(config, path);
    return config;
}

std::vector<int> LevelConfig::ReplayCandidates() const {
    std::vector<int> out;
    for (int i = 0; i < Count(); ++i) {
        // Five templates with skips 0 and 3 give 1, 2, 4; repeated skips change nothing.
        if (std::find(levelSkips.begin(), levelSkips.end(), i) == levelSkips.end()) {
            out.push_back(i);
        }
    }
    return out;
}

int LevelConfig::TemplateForLevel(int levelIndex) const {
    if (IsValidIndex(levelIndex)) {
        return levelIndex;
    }
    if (Count() == 0) {
        return -1;
    }
    std::vector<int> candidates = ReplayCandidates();
    if (candidates.empty()) {
        log::Warning(
            "every template of the level catalogue is in levelSkips; the replay draws from all of them");
        return Random::Range(0, Count());
    }
    // Relies on Range leaving out its upper bound: three candidates need 0 to 2.
    return candidates[static_cast<size_t>(Random::Range(0, static_cast<int>(candidates.size())))];
}

int LevelConfig::TemplateAtStart(int levelIndex, int storedRealIndex) const {
    // A stored 0 gives way to a valid level index. With 20 templates, level 4 and stored 0 give 4,
    // level 4 and stored 7 give 7, and level 25 and stored 0 give template 0.
    int chosen = storedRealIndex != 0 || !IsValidIndex(levelIndex) ? storedRealIndex : levelIndex;
    if (IsValidIndex(chosen)) {
        return chosen;
    }
    if (Count() > 0) {
        log::Warning("the stored level template ", chosen, " is not in the catalogue of ", Count(),
                     " templates; choosing again");
    }
    return TemplateForLevel(levelIndex);
}

} // namespace kast
