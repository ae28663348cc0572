#include <gtest/gtest.h>

#include <filesystem>
#include <iostream>

#include "game/game_manager.h"
#include "game/level_config.h"
#include "game/utils.h"
#include "platform/core/log.h"
#include "platform/store/preferences.h"
#include "platform/store/sqlite_preference_store.h"
#include "support/crash_harness.h"

namespace kast {
namespace {

namespace fs = std::filesystem;

// A player racing through the game's levels, restarted after every kill from what the last one
// left: each level advanced saves the level index and the template it plays; past the last
// template the run starts again from level 1, as --level 1 would.
void AdvanceForever(const std::string& path, CrashReporter& reporter) {
    log::SetEnabled(false);
    Preferences::Use(std::make_unique<SqlitePreferenceStore>(path));
    Utils::LoadGameData();
    const int count = LevelConfig::Load(LevelConfig::kDefaultPath).Count();
    reporter.Ready();
    for (int step = 1;; ++step) {
        GameManager::SetLevelToPlay(Utils::LEVEL_INDEX + 1 < count ? Utils::LEVEL_INDEX + 1 : 0);
        reporter.Step(step);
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
    const fs::path folder = fs::temp_directory_path() / ("kast-progress-kills-" + std::to_string(getpid()));
    fs::remove_all(folder);
    fs::create_directories(folder);
    const std::string path = (folder / "prefs.sqlite").string();
    LevelConfig::Load(LevelConfig::kDefaultPath); // read once here, so every child has it

    CrashHarness harness(1);
    int kills = 0;
    int steps = 0;
    for (int round = 1; round <= 200; ++round) {
        const CrashHarness::Round r =
            harness.Run(15000, [&path](CrashReporter& reporter) { AdvanceForever(path, reporter); });
        ASSERT_TRUE(r.ready) << "round " << round;
        kills += r.finished ? 0 : 1;
        steps += r.lastStep;
        if (std::string fault = JudgeProgress(path); !fault.empty()) {
            ADD_FAILURE() << "round " << round << " (killed after " << r.killAfterMicros << " us): " << fault;
        }
    }
    std::cout << "progress kills: " << kills << " kills, " << steps << " levels advanced in all\n";
    EXPECT_EQ(kills, 200);
    EXPECT_GT(steps, 0);
    fs::remove_all(folder);
}

} // namespace
} // namespace kast
