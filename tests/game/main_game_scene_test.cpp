/*
 * Plays the authored MainGame scene in a GameHarness and checks what the player would see and
 * hear: the loading cover, the banner, the win and loss panels, the buttons and the outcome
 * plates. Open sets the global level and coins, loads the scene and runs one frame; a test then
 * ends the level and advances time in steps that follow the panel's timing. FakeServices records
 * the calls to outside services and holds a rewarded video until the test answers it.
 */
#include "frontend/sound_manager.h"
#include "game/cam_follow.h"
#include "game/game_manager.h"
#include "game/outcome_plate.h"
#include "platform/anim/animation_player.h"
#include "platform/render/camera.h"
#include "platform/store/preferences.h"
#include "platform/ui/button.h"
#include "platform/ui/image.h"
#include "platform/ui/text.h"
#include "play_rig.h"
#include "support/game_harness.h"

#include <gtest/gtest.h>

namespace kast {
namespace {

using testing::FakeServices;
using testing::PlayRig;
using GS = GameManager::GAMESTATE;

// The authored play scene, playing the fixture levels.
class MainGameSceneTest : public ::testing::Test {
protected:
    // The globals are set before the load so that the scene starts from them. The fixture
    // catalogue can only go in once the GameManager exists, and it goes in before the first frame
    // so that the level comes from the fixtures.
    void Open(int levelIndex, int coins = 0) {
        Utils::LEVEL_INDEX = levelIndex;
        Utils::currentCoin = coins;
        Utils::isSoundOn = true;
        Utils::isMusicOn = true;
        ASSERT_TRUE(h.LoadScene("MainGame"));
        ASSERT_NE(GameManager::Instance, nullptr);
        gm().levelConfig = PlayRig::kFixtureCatalogue;
        h.Frames(1);
    }
    // Looks Instance up on each call, so it follows a scene reload. It may only be used once a
    // scene with a GameManager is loaded.
    GameManager& gm() { return *GameManager::Instance; }
    // Goes through the Button component and not the handler, so the binding from button to handler
    // is tested too. It returns void because the ASSERT macros need that.
    static void Click(const Ref<SceneObject>& o) {
        ASSERT_TRUE(o);
        Button* b = o->GetComponent<Button>();
        ASSERT_NE(b, nullptr) << o->name;
        b->Click();
    }
    // A part counts as shown only if its parents are active as well. An unbound reference counts
    // as not shown.
    static bool Shown(const Ref<SceneObject>& o) { return o && o->activeInHierarchy(); }

    // Declared before the harness and so destroyed after it: the hooks stay installed while the
    // scene is torn down.
    FakeServices services;
    GameHarness h;
};

TEST_F(MainGameSceneTest, EveryPartOfTheScreenIsBound) {
    Open(0);
    GameManager& g = gm();
    // Pointers to the common base let one loop check references to objects of different types.
    for (const RefBase* r : std::initializer_list<const RefBase*>{
             &g._camFollow, &g.txtLevel, &g.levelTextGameOver, &g.txtCoin, &g.txtCoinWin, &g.imgQuestImage,
             &g.txtQuestText, &g.gPanelWin, &g.nextlvlButton, &g.BtnReplay, &g.effectCamera, &g.btnTabNext,
             &g.btnx3Coin, &g.phaohoa, &g.btnReplay2, &g.btnSkipLevelLose, &g.bouderCoinFly,
             &g.warningAchievment}) {
        EXPECT_TRUE(*r);
    }
    EXPECT_FALSE(g.loseSp.empty());
    // The two sprites must differ, or a loss would look like a win.
    EXPECT_NE(g.gPanelWin->sprite, g.loseSp);
    for (const MissionType* m : {&g.mCollect, &g.mKill, &g.mSavePrincess, &g.mOpenChest}) {
        EXPECT_FALSE(m->spr_.empty());
        EXPECT_FALSE(m->strQuest.empty());
    }
    EXPECT_EQ(g.mCollect.questType, MapLevelManager::QUEST_TYPE::COLLECT);
    CamFollow& follow = *g._camFollow;
    EXPECT_TRUE(follow._myCam);
    // The follower and the controller must point at the same panel object, since both work on it.
    EXPECT_EQ(follow.PanelWin.Get(), &g.gPanelWin->gameObject());
    EXPECT_EQ(Camera::main(), follow._myCam.Get());
    EXPECT_FLOAT_EQ(Camera::main()->orthographicSize, 5.0f);
    EXPECT_FALSE(g.PanelShowing());
    EXPECT_GT(g.gPanelWin->transform().localScale().x, CamFollow::kCoinFlyScale); // it eases in
    ASSERT_NE(SoundManager::Instance, nullptr);
    EXPECT_EQ(h.audio().CountPlayed("acGamePlayMusic"), 1);
    EXPECT_EQ(g.txtLevel->text, "LEVEL 1");
    // The banner writes the level as two digits and the quest in capitals: index 0 becomes LEVEL
    // 01, while txtLevel shows the plain LEVEL 1.
    EXPECT_EQ(g.txtQuestText->text, "<color=#FFBC01> LEVEL 01</color> COLLECT THE GEMS");
}

TEST_F(MainGameSceneTest, PlayBeginsWhenTheLoadingCoverHasFaded) {
    Open(0);
    SceneObject* cover = h.world().Find("LoadingCover");
    ASSERT_NE(cover, nullptr);
    h.Run(0.5f);
    // Half a second in, the cover is still up and play has not begun. By 0.9 seconds both have
    // changed, which ties the start of play to the end of the fade.
    EXPECT_EQ(gm().gameState, GS::BEGIN);
    EXPECT_TRUE(cover->activeSelf());
    h.Run(0.4f);
    EXPECT_EQ(gm().gameState, GS::PLAYING);
    EXPECT_FALSE(cover->activeSelf());
}

TEST_F(MainGameSceneTest, AWinShowsTheWinLookAndCountsTheCoinsUp) {
    Open(2, 250);
    // Play begins within 0.9 seconds, so after one second the win falls in a level under way.
    h.Run(1.0f);
    gm().mapLevel->OnWin();
    h.Run(0.55f);
    ASSERT_TRUE(gm().PanelShowing());
    // The total already holds the reward of 100, while the label on the panel still shows the old
    // 250 and has yet to count up.
    EXPECT_EQ(gm().txtCoin->text, "350");
    EXPECT_EQ(gm().txtCoinWin->text, "250");
    for (auto* part : {&gm().btnTabNext, &gm().btnx3Coin, &gm().phaohoa}) {
        EXPECT_TRUE(Shown(*part)) << (*part)->name;
    }
    for (auto* part : {&gm().btnReplay2, &gm().btnSkipLevelLose, &gm().BtnReplay, &gm().effectCamera,
                       &gm().nextlvlButton}) {
        EXPECT_FALSE(Shown(*part)) << (*part)->name;
    }
    // The panel settles, the coins fly and the label counts up by 20 a coin.
    h.Run(2.4f);
    EXPECT_TRUE(Shown(gm().bouderCoinFly));
    EXPECT_EQ(gm().txtCoinWin->text, "350");
    EXPECT_NEAR(gm().gPanelWin->transform().localScale().x, 1.0f, 0.01f);
    // The camera started at a size of 5, so this shows that it has closed in.
    EXPECT_LT(Camera::main()->orthographicSize, 2.6f);
    h.Run(0.6f); // 3 s after the panel came
    EXPECT_TRUE(Shown(gm().nextlvlButton));

    // The tripled reward, bound by name on the button.
    Click(gm().btnx3Coin);
    EXPECT_EQ(services.Count("ShowRewardedVideo"), 1);
    services.AnswerVideo(true);
    // The win brought the coins from 250 to 350. The answered video adds three times the reward of
    // 100, which makes 650, and moves the level on from index 2 to 3.
    EXPECT_EQ(Utils::currentCoin, 650);
    EXPECT_EQ(Utils::LEVEL_INDEX, 3);
    EXPECT_GE(h.audio().CountPlayed("acClick"), 1);
}

TEST_F(MainGameSceneTest, ALossShowsTheLossLookWithItsButtons) {
    Open(4, 30);
    h.Run(1.0f);
    gm().mapLevel->OnLose();
    h.Run(0.55f);
    ASSERT_TRUE(gm().PanelShowing());
    EXPECT_EQ(gm().gPanelWin->sprite, gm().loseSp);
    for (auto* part : {&gm().btnReplay2, &gm().btnSkipLevelLose, &gm().BtnReplay}) {
        EXPECT_TRUE(Shown(*part)) << (*part)->name;
    }
    for (auto* part : {&gm().btnTabNext, &gm().btnx3Coin, &gm().phaohoa, &gm().effectCamera}) {
        EXPECT_FALSE(Shown(*part)) << (*part)->name;
    }
    // Long enough for a win to have flown its coins and counted them, so a loss that paid anything
    // would show here.
    h.Run(4.0f);
    EXPECT_FALSE(Shown(gm().bouderCoinFly));
    EXPECT_EQ(gm().txtCoin->text, "30");

    Click(gm().btnSkipLevelLose);
    services.AnswerVideo(true);
    EXPECT_EQ(Utils::LEVEL_INDEX, 5);
    // The event carries the one-based number of the level now reached: index 5 is level 6.
    EXPECT_EQ(services.Matching("EventReward"), (std::vector<std::string>{"EventReward skip_level_6"}));
}

TEST_F(MainGameSceneTest, ALateWinBehindALossShowsNoNextButton) {
    Open(0);
    gm().mapLevel->OnLose();
    // Gives the loss panel time to appear before the win arrives.
    h.Run(1.0f);
    gm().mapLevel->OnWin();
    h.Run(4.0f);
    EXPECT_EQ(gm().panelLook(), GameManager::PanelLook::Lose);
    // The timer still runs, but the button lives in the win look, which a loss hides.
    EXPECT_TRUE(gm().nextlvlButton->activeSelf());
    EXPECT_FALSE(Shown(gm().nextlvlButton));
}

TEST_F(MainGameSceneTest, ButtonsReachTheirHandlersByName) {
    struct Case {
        const char* object;
        const char* scene;
        const char* request;
    };
    for (Case c :
         {Case{"BtnMenu", "MainMenu", nullptr}, Case{"BtnAchievement", "MainMenu", "RequestOpenAchievement"},
          Case{"BtnCastle", "MainMenu", "RequestOpenCastle"}, Case{"BtnReplay", "MainGame", nullptr}}) {
        // A click leaves the scene, so each row gets a fresh harness. The fake services are shared
        // between the rows, which is why their calls are cleared.
        GameHarness local;
        services.calls.clear();
        Utils::LEVEL_INDEX = 1;
        ASSERT_TRUE(local.LoadScene("MainGame"));
        GameManager::Instance->levelConfig = PlayRig::kFixtureCatalogue;
        local.Frames(1);
        SceneObject* o = local.world().Find(c.object);
        ASSERT_NE(o, nullptr) << c.object;
        o->GetComponent<Button>()->Click();
        EXPECT_EQ(services.Count("ClearAllPool"), 1) << c.object;
        // A null request must not reach Count, whose std::string parameter cannot be built from a
        // null pointer. Such rows compare 0 with 0.
        EXPECT_EQ(c.request == nullptr ? 0 : services.Count(c.request), c.request == nullptr ? 0 : 1)
            << c.object;
        // The scene is compared one frame after the click, which gives the change time to take
        // place. For BtnReplay the name stays MainGame.
        local.Frames(1);
        EXPECT_EQ(local.world().activeScene(), c.scene) << c.object;
        // Neither leaving for the menu nor replaying may move the level on.
        EXPECT_EQ(Utils::LEVEL_INDEX, 1) << c.object;
        EXPECT_EQ(local.audio().CountPlayed("acClick"), 1) << c.object;
    }
}

TEST_F(MainGameSceneTest, TheMenuStandInStartsPlay) {
    ASSERT_TRUE(h.LoadScene("MainMenu"));
    SceneObject* play = h.world().Find("BtnPlay");
    ASSERT_NE(play, nullptr);
    play->GetComponent<Button>()->Click();
    EXPECT_EQ(h.audio().CountPlayed("btnStart"), 1);
    h.Run(1.2f);
    EXPECT_EQ(h.world().activeScene(), "MainGame");
    EXPECT_NE(GameManager::Instance, nullptr);
}

TEST_F(MainGameSceneTest, TouchingAnOutcomePlateEndsALevelDuringPlayOnly) {
    Open(0);
    // Two plates one unit wide, centred at x -1.5 and 1.5, cover -2 to -1 and 1 to 2, so the tap
    // at x 0 hits neither.
    SceneObject* layout = h.Build(R"({ "name": "Plates", "components": [{ "type": "MapLevelManager" }],
        "children": [
          { "id": "winPlate", "name": "Win", "position": [-1.5, 1.0],
            "components": [{ "type": "OutcomePlate", "win": true, "size": [1, 1] }] },
          { "id": "losePlate", "name": "Lose", "position": [1.5, 1.0],
            "components": [{ "type": "OutcomePlate", "win": false, "size": [1, 1] }] } ] })");
    ASSERT_NE(layout, nullptr);
    h.Tap({-1.5f, 1.0f}); // still behind the loading cover
    h.Run(0.8f);
    EXPECT_EQ(gm().gameState, GS::PLAYING);
    EXPECT_FALSE(gm().PanelShowing());
    h.Tap({0.0f, 1.0f}); // between the plates
    h.Tap({1.5f, 1.0f});
    EXPECT_EQ(gm().gameState, GS::LOSE);
    h.Tap({-1.5f, 1.0f}); // the level is already over
    // Lets the panel come up, so that its look can be checked as well as the state.
    h.Run(0.6f);
    EXPECT_EQ(gm().panelLook(), GameManager::PanelLook::Lose);
    EXPECT_EQ(gm().gameState, GS::LOSE);
}

} // namespace
} // namespace kast
