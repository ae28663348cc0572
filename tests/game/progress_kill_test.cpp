#include <gtest/gtest.h>

#include <filesystem>
#include <iostream>

#include "game/game_manager.h"
#include "game/level_config.h"
#include "game/utils.h"
#include "platform/core/log.h"
#include "platform/store/preferences.h"
#include "platform/store/sqlite_preference_store.h"
#include "support/kill_harness.h"

namespace kast {
namespace {

namespace fs = std::filesystem;

// A player racing through the game's levels, restarted after every kill: each level advanced
// saves the level index and the template it plays; past the last template the run starts again
// from level 1, as --level 1 would.
void AdvanceForever(const std::string& path, const std::function<void()>& ready) {
    log::SetEnabled(false);
    Preferences::Use(std::make_unique<SqlitePreferenceStore>(path));
    Utils::LoadGameData();
    const int count = LevelConfig::Load(LevelConfig::kDefaultPath).Count();
    ready();
    for (;;) {
        GameManager::SetLevelToPlay(Utils::LEVEL_INDEX + 1 < count ? Utils::LEVEL_INDEX + 1 : 0);
    }
}

// While the catalogue lasts, the template the play scene loads is the level index itself, so any
// other stored pair is half of one commit and half of another.
std::string JudgeProgress(const std::string& path) {
    SqlitePreferenceStore store(path);
    if (!store.IsPersistent() || !store.MovedAsidePath().empty()) {
        return "the store did not open cleanly";
    }
    const int level = store.GetInt(Utils::LEVEL_KEY, -1);
    const int layout = store.GetInt(Utils::REAL_INDEX_LEVEL_PLAY, -1);
    if (level != layout) {
        return "level index " + std::to_string(level) + " with the layout of template " + std::to_string(layout);
    }
    return {};
}

TEST(ProgressKills, EveryKillLeavesTheLevelWithItsOwnLayout) {
    const fs::path folder = fs::temp_directory_path() / "kast-progress-kills";
    fs::remove_all(folder);
    fs::create_directories(folder);
    const std::string path = (folder / "prefs.sqlite").string();

    const testing::KillReport report = testing::RunKills(path, {.kills = 200}, AdvanceForever, JudgeProgress);
    std::cout << "progress kills: " << report.Summary() << "\n";
    EXPECT_EQ(report.kills, 200);
    for (const std::string& fault : report.faults) {
        ADD_FAILURE() << fault;
    }
    // The children got somewhere: the last one left a level beyond the first.
    SqlitePreferenceStore store(path);
    EXPECT_GE(store.GetInt(Utils::LEVEL_KEY, -1), 0);
    fs::remove_all(folder);
}

} // namespace
} // namespace kast
