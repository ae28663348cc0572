/*
 * Tests MapLevelManager on small layouts built in code: which key pins it collects, how it reports
 * to the GameManager in and out of test mode, and which layout Instance names as layouts come and
 * go. Tests that need a controller install a PlayRig scene first and then run a frame, in which
 * the layout and the controller meet. The others use a bare world, where the layout has no
 * controller to talk to.
 */
#include "game/game_manager.h"
#include "game/map_level_manager.h"
#include "mechanics/stick_barrier.h"
#include "play_rig.h"
#include "support/game_harness.h"

#include <gtest/gtest.h>

namespace kast {
namespace {

using testing::FakeServices;
using testing::PlayRig;
using Q = MapLevelManager::QUEST_TYPE;

class MapLevelManagerTest : public ::testing::Test {
protected:
    // The level index is global and may be left over from another test, while the banners here
    // expect LEVEL 01.
    void SetUp() override { Utils::LEVEL_INDEX = 0; }

    // A layout built in code: key pins and other pins, some under an inactive group.
    SceneObject& Layout(const std::vector<bool>& keys, bool collected = false) {
        World& w = h.world();
        // The batch holds back waking until EndBatch, so the fields and pins are in place when the
        // MapLevelManager wakes. Without it, loadListStick would be set too late to stop the
        // collecting.
        w.BeginBatch();
        SceneObject& root = w.CreateObject("Level");
        auto* level = root.AddComponent<MapLevelManager>();
        level->questType = Q::COLLECT;
        level->loadListStick = collected;
        for (size_t i = 0; i < keys.size(); ++i) {
            SceneObject& pin = w.CreateObject("Pin" + std::to_string(i), &root.transform);
            pin.AddComponent<StickBarrier>()->key = keys[i];
        }
        w.EndBatch();
        return root;
    }

    FakeServices services;
    GameHarness h;
};

TEST_F(MapLevelManagerTest, CollectsActiveKeyPinsInHierarchyOrderOnce) {
    World& w = h.world();
    SceneObject& root = w.CreateObject("Level");
    SceneObject& a = w.CreateObject("A", &root.transform);
    SceneObject& a1 = w.CreateObject("A1", &a.transform);
    SceneObject& b = w.CreateObject("B", &root.transform);
    SceneObject& hidden = w.CreateObject("Hidden", &root.transform);
    auto* rootPin = root.AddComponent<StickBarrier>();
    rootPin->key = true;
    auto* pa = a.AddComponent<StickBarrier>();
    pa->key = true;
    auto* pa1 = a1.AddComponent<StickBarrier>();
    pa1->key = true;
    b.AddComponent<StickBarrier>()->key = false; // not a key pin
    hidden.AddComponent<StickBarrier>()->key = true;
    hidden.SetActive(false);
    // Added last, because it collects on waking and would miss pins added later. Of five pins, B
    // is not a key and Hidden is inactive. The other three come parent before child: root, A, A1.
    auto* level = root.AddComponent<MapLevelManager>(); // collects as it wakes
    EXPECT_TRUE(level->loadListStick);
    ASSERT_EQ(level->lstAllStick.size(), 3u);
    EXPECT_EQ(level->lstAllStick[0].Get(), rootPin);
    EXPECT_EQ(level->lstAllStick[1].Get(), pa);
    EXPECT_EQ(level->lstAllStick[2].Get(), pa1);

    // A second validation adds nothing, even pins made key since.
    b.GetComponent<StickBarrier>()->key = true;
    // The first pass set loadListStick, and that flag keeps this call from collecting again.
    level->LoadListStick();
    EXPECT_EQ(level->lstAllStick.size(), 3u);
}

TEST_F(MapLevelManagerTest, ABakedListIsKeptAsAuthored) {
    SceneObject& root = Layout({true, true}, /*collected=*/true);
    // Two key pins are there to be found, so an empty list shows that the flag alone held the
    // collecting back.
    EXPECT_TRUE(root.GetComponent<MapLevelManager>()->lstAllStick.empty());
}

TEST_F(MapLevelManagerTest, ALayoutPlacedByHandTakesOverATestModeLevel) {
    struct Case {
        std::vector<bool> keys;
        bool playerMove;
    };
    // playerMove follows from the key pins: no pins or only plain pins leave it false, and a
    // single key pin is enough to set it.
    for (const Case& c : {Case{{}, false}, Case{{false, false}, false}, Case{{true, false}, true}}) {
        GameHarness local;
        PlayRig::Install(local.world(), {.isTest = true});
        GameManager& gm = PlayRig::gm();
        World& w = local.world();
        SceneObject& root = w.CreateObject("HandPlaced");
        for (size_t i = 0; i < c.keys.size(); ++i) {
            w.CreateObject("Pin", &root.transform).AddComponent<StickBarrier>()->key = c.keys[i];
        }
        auto* level = root.AddComponent<MapLevelManager>();
        level->questType = Q::KILL;
        // Adding the layout changes nothing yet; the takeover happens in the frame that follows.
        EXPECT_EQ(gm.gameState, GameManager::GAMESTATE::BEGIN);
        local.Frames(1);
        EXPECT_EQ(gm.gameState, GameManager::GAMESTATE::PLAYING);
        EXPECT_EQ(gm.mapLevel.Get(), level);
        EXPECT_EQ(gm.playerMove, c.playerMove) << c.keys.size() << " pins";
        EXPECT_EQ(gm.txtQuestText->text, "<color=#FFBC01> LEVEL 01</color> KILL THE ENEMIES");
    }
}

TEST_F(MapLevelManagerTest, OutsideTestModeTheLayoutOnlyShowsItsBanner) {
    PlayRig::Install(h.world(), {});
    h.Frames(1);
    GameManager& gm = PlayRig::gm();
    ASSERT_TRUE(gm.mapLevel);
    EXPECT_EQ(gm.gameState, GameManager::GAMESTATE::BEGIN);
    EXPECT_FALSE(gm.playerMove); // the fixture has no key pins
    // The words are the rig's "Collect all gems" put in capitals, so the fixture level asks for
    // the COLLECT quest.
    EXPECT_EQ(gm.txtQuestText->text, "<color=#FFBC01> LEVEL 01</color> COLLECT ALL GEMS");
}

TEST_F(MapLevelManagerTest, InstanceIsTheNewestLayoutAndGoesWithIt) {
    SceneObject& first = Layout({});
    SceneObject& second = Layout({});
    EXPECT_EQ(MapLevelManager::Instance, second.GetComponent<MapLevelManager>());
    h.world().Destroy(first);
    h.Frames(1);
    // The older layout must not clear Instance as it goes, because Instance already belongs to the
    // newer one.
    EXPECT_EQ(MapLevelManager::Instance, second.GetComponent<MapLevelManager>());
    h.world().Destroy(second);
    h.Frames(1);
    EXPECT_EQ(MapLevelManager::Instance, nullptr);
}

TEST_F(MapLevelManagerTest, WinAndLossWithoutAControllerDoNothing) {
    SceneObject& root = Layout({true});
    h.Frames(1);
    root.GetComponent<MapLevelManager>()->OnWin();
    // Sent by name, so the message route is covered as well as the direct call above.
    root.SendMessage("OnLose");
    // Leaves time for a delayed reaction, which would show up as a recorded service call.
    h.Run(1.0f);
    EXPECT_TRUE(services.calls.empty());
}

} // namespace
} // namespace kast
