#include <gtest/gtest.h>

#include <filesystem>

#include "support/game_harness.h"

namespace kast {
namespace {

// Every scene file builds without a content error and survives a second of play.
TEST(Scenes, EverySceneFileLoadsCleanly) {
    int scenes = 0;
    for (const auto& entry : std::filesystem::directory_iterator(std::string(KAST_CONTENT_DIR) + "/scenes")) {
        if (entry.path().extension() != ".json") {
            continue;
        }
        std::string name = entry.path().stem().string();
        SCOPED_TRACE(name);
        GameHarness game;
        ContentErrors errors;
        EXPECT_TRUE(Content::LoadScene(game.world(), name, &errors));
        for (const ContentError& e : errors) {
            ADD_FAILURE() << e.ToString();
        }
        game.Run(1.0f);
        ++scenes;
    }
    EXPECT_GT(scenes, 0);
}

} // namespace
} // namespace kast
