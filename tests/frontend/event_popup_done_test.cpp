/*
 * Drives the popup component the way an animation would, by sending its event names as messages to
 * the object that carries it, then checks the label, game state, active flag or scene load that
 * results. A fixture builds a play scene with 250 coins and a cover object holding the component.
 * One test leaves for the menu scene to cover the case with no play controller.
 */
#include "frontend/event_popup_done.h"
#include "game/game_manager.h"
#include "game/play_rig.h"
#include "game/service_hooks.h"
#include "support/game_harness.h"

#include <gtest/gtest.h>

namespace kast {
namespace {

using testing::FakeServices;
using testing::PlayRig;
using GS = GameManager::GAMESTATE;

class EventPopupDoneTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The statics are set before the rig is installed and a frame runs, so the play controller
        // starts its count at 250.
        Utils::LEVEL_INDEX = 0;
        Utils::currentCoin = 250;
        PlayRig::Install(h.world(), {});
        h.Frames(1);
        cover = &h.world().CreateObject("LoadingCover");
        events = cover->AddComponent<EventPopupDone>();
    }

    // Declared before the harness, so the services are built first and destroyed last.
    FakeServices services;
    GameHarness h;
    SceneObject* cover = nullptr;
    EventPopupDone* events = nullptr;
};

TEST_F(EventPopupDoneTest, FiveFlyingCoinsCountAWinAt250UpTo350) {
    GameManager& gm = PlayRig::gm();
    EXPECT_EQ(gm.coinTemp, 250);
    std::vector<std::string> shown;
    for (int i = 0; i < 5; ++i) {
        // SendMessage must return 1. Each coin adds 20 to the running count: 250 + 20 = 270, and
        // the fifth gives 250 + 5 * 20 = 350.
        EXPECT_EQ(cover->SendMessage("EventCoinFly"), 1);
        shown.push_back(gm.txtCoinWin->text);
    }
    EXPECT_EQ(shown, (std::vector<std::string>{"270", "290", "310", "330", "350"}));
    EXPECT_EQ(gm.coinTemp, 350);
    EXPECT_EQ(Utils::currentCoin, 250); // the count-up only animates the label
}

TEST_F(EventPopupDoneTest, TheLoadingCoverEndsAndPlayBegins) {
    struct Case {
        GS before;
        GS after;
    };
    for (Case c : {Case{GS::BEGIN, GS::PLAYING}, Case{GS::PLAYING, GS::PLAYING}}) {
        // The previous pass switched the cover off, so it is turned on again before the next case.
        cover->SetActive(true);
        PlayRig::gm().gameState = c.before;
        cover->SendMessage("EventDisableLoading");
        EXPECT_FALSE(cover->activeSelf());
        EXPECT_EQ(PlayRig::gm().gameState, c.after);
    }
}

TEST_F(EventPopupDoneTest, WithoutAPlayControllerTheEventsOnlyTouchTheirObject) {
    h.world().LoadScene("MainMenu");
    h.Frames(1);
    SceneObject& popup = h.world().CreateObject("Popup");
    popup.AddComponent<EventPopupDone>();
    for (const char* e : {"EventCoinFly", "EventDone", "EventChangeImage", "EventDisableAnimCastle"}) {
        EXPECT_EQ(popup.SendMessage(e), 1) << e;
        EXPECT_TRUE(popup.activeSelf()) << e;
    }
    popup.SendMessage("EventDisableLoading");
    EXPECT_FALSE(popup.activeSelf());
    popup.SetActive(true);
    popup.SendMessage("EventClosePopUp");
    EXPECT_FALSE(popup.activeSelf());
}

TEST_F(EventPopupDoneTest, EventsThatDoNothingChangeNothing) {
    GameManager& gm = PlayRig::gm();
    std::string coins = gm.txtCoinWin->text;
    for (const char* e : {"EventChangeImage", "EventDisableAnimCastle"}) {
        cover->SendMessage(e);
    }
    EXPECT_TRUE(cover->activeSelf());
    EXPECT_EQ(gm.gameState, GS::BEGIN);
    EXPECT_EQ(gm.txtCoinWin->text, coins);
    // This is the component's own coinTemp, separate from the controller's field of that name,
    // which starts at 250.
    EXPECT_EQ(events->coinTemp, 100);
}

TEST_F(EventPopupDoneTest, TheMenuLoadsThePlaySceneAndShowsItsOverlay) {
    int overlays = 0;
    ServiceHooks::ShowMenuLoadingPanel = [&overlays] { ++overlays; };
    cover->SendMessage("EventDone");
    EXPECT_EQ(overlays, 1);
    cover->SendMessage("EventLoadScene");
    // The load is only queued here; the frames below carry it out.
    EXPECT_TRUE(h.world().sceneLoadPending());
    PlayRig::gm().coinTemp = 999; // the reloaded scene starts afresh
    h.Frames(2);
    EXPECT_EQ(h.world().activeScene(), "MainGame");
    ASSERT_NE(GameManager::Instance, nullptr);
    // The controller is fetched again after the load; 999 here would mean the old count had
    // survived.
    EXPECT_EQ(PlayRig::gm().coinTemp, 250);
}

} // namespace
} // namespace kast
