/*
 * Checks the camera move at the end of a level: once ActiveCamEff switches following on, the view
 * zooms from size 5 to 2.5, glides onto the target, shrinks the result panel to scale 1 and, on a
 * win, reveals the coin fly. Start builds a play scene with a chosen panel scale and caches its
 * camera and panel; ShowPanel stands in for the timed end sequence. Some tests compare single
 * frames, others run for seconds and check where things settle.
 */
#include "game/cam_follow.h"
#include "game/game_manager.h"
#include "platform/render/camera.h"
#include "play_rig.h"
#include "support/game_harness.h"

#include <gtest/gtest.h>

namespace kast {
namespace {

using testing::FakeServices;
using testing::PlayRig;

class CamFollowTest : public ::testing::Test {
protected:
    void Start(float panelScale = 1.4f) {
        Utils::LEVEL_INDEX = 0;
        PlayRig::Install(h.world(), {.panelScale = panelScale});
        h.Frames(1);
        follow = PlayRig::gm()._camFollow.Get();
        camera = follow->_myCam.Get();
        panel = follow->PanelWin.Get();
    }
    // Shows the panel as the end of a level does, without the half-second wait.
    void ShowPanel(bool win) {
        GameManager& gm = PlayRig::gm();
        gm.gPanelWin->gameObject().SetActive(true);
        // A win keeps the panel's look as built; just a loss needs the extra call. It comes before
        // following starts, since the coin fly depends on the look.
        if (!win) {
            gm.LoseDisplay();
        }
        gm.ActiveCamEff();
    }
    bool CoinFlyShown() { return PlayRig::Active(PlayRig::gm().bouderCoinFly); }

    // Declared before the harness so that it is destroyed after the world that calls it.
    FakeServices services;
    GameHarness h;
    CamFollow* follow = nullptr;
    Camera* camera = nullptr;
    SceneObject* panel = nullptr;
};

TEST_F(CamFollowTest, IdleUntilFollowingIsSwitchedOn) {
    Start();
    h.Run(1.0f);
    EXPECT_FLOAT_EQ(camera->orthographicSize, 5.0f);
    EXPECT_EQ(follow->transform().position(), (Vec2{0.0f, 0.0f}));
    EXPECT_FLOAT_EQ(panel->transform.localScale().x, 1.4f);
}

TEST_F(CamFollowTest, AtSixtyFramesASecondEachFrameClosesAThirtiethAndThePanelATenth) {
    Start(1.5f);
    ShowPanel(true);
    Vec2 target = PlayRig::gm().gTargetFollow->transform.position(); // (1.5, -3)
    h.Frames(1);
    // At 1/60 s a frame the share is 1/30, twice the frame time. The size goes from 5 to 5 -
    // 2.5/30, about 4.917, and the panel, closing a tenth of its 0.5 excess, from 1.5 to 1.45.
    EXPECT_NEAR(follow->interpolation, 1.0f / 30.0f, 1e-6f);
    EXPECT_NEAR(camera->orthographicSize, 5.0f - 2.5f / 30.0f, 1e-5f);
    EXPECT_NEAR(follow->transform().position().x, target.x / 30.0f, 1e-5f);
    EXPECT_NEAR(follow->transform().position().y, target.y / 30.0f, 1e-5f);
    EXPECT_NEAR(panel->transform.localScale().x, 1.5f - 0.5f / 10.0f, 1e-5f);
    EXPECT_NEAR(panel->transform.localScale().y, panel->transform.localScale().x, 1e-6f);
    // Each further frame closes the same share of what remains.
    float remaining = camera->orthographicSize - 2.5f;
    h.Frames(1);
    EXPECT_NEAR(camera->orthographicSize - 2.5f, remaining * (29.0f / 30.0f), 1e-5f);
    // And it settles on the target.
    h.Run(6.0f);
    EXPECT_NEAR(camera->orthographicSize, 2.5f, 1e-3f);
    EXPECT_NEAR(follow->transform().position().x, target.x, 1e-3f);
    EXPECT_NEAR(panel->transform.localScale().x, 1.0f, 1e-4f);
}

TEST_F(CamFollowTest, AHalfSecondFrameSnapsOntoTheTargets) {
    Start();
    ShowPanel(true);
    Vec2 target = PlayRig::gm().gTargetFollow->transform.position();
    // Twice 0.5 s is a share of 1, the whole way. Twice 0.8 s would be 1.6, so the share has to
    // stop at 1 or the camera would overshoot.
    for (float dt : {0.5f, 0.8f}) {
        // State is put back by hand and LateUpdate called directly, so each case is one step of
        // exactly dt from the same start.
        camera->orthographicSize = 5.0f;
        follow->transform().SetPosition({0.0f, 0.0f});
        panel->transform.SetLocalScale({1.4f, 1.4f});
        follow->LateUpdate(dt);
        EXPECT_FLOAT_EQ(camera->orthographicSize, 2.5f) << dt;
        EXPECT_EQ(follow->transform().position(), target) << dt;
        EXPECT_FLOAT_EQ(panel->transform.localScale().x, 1.0f) << dt;
    }
}

TEST_F(CamFollowTest, KeepsTrackingATargetThatMoves) {
    Start();
    ShowPanel(true);
    SceneObject& hero = *PlayRig::gm().gTargetFollow;
    h.Run(3.0f);
    // The camera has all but arrived by now, so this shows that the target's position is read anew
    // and not remembered from the start.
    hero.transform.SetPosition({-2.0f, 1.0f});
    h.Run(5.0f);
    EXPECT_NEAR(follow->transform().position().x, -2.0f, 1e-2f);
    EXPECT_NEAR(follow->transform().position().y, 1.0f, 1e-2f);
}

TEST_F(CamFollowTest, CoinFlyComesOnceAWinPanelHasNearlySettled) {
    struct Case {
        float panelScale;
        bool win;
        bool shownAfterOneFrame;
        bool shownAfterSettling;
    };
    // One frame closes a tenth of the excess: 1.05 becomes 1.045 and 1.1 becomes 1.09, both near
    // enough to show the coins, while 1.6 is still at 1.54. Losses show none at either check.
    for (Case c : {Case{1.05f, true, true, true}, Case{1.1f, true, true, true}, Case{1.6f, true, false, true},
                   Case{1.05f, false, false, false}, Case{1.6f, false, false, false}}) {
        // Each case gets its own world. The helpers reach the controller through PlayRig::gm(), so
        // they work on this one too.
        GameHarness local;
        Utils::LEVEL_INDEX = 0;
        PlayRig::Install(local.world(), {.panelScale = c.panelScale});
        local.Frames(1);
        ShowPanel(c.win);
        local.Frames(1);
        EXPECT_EQ(CoinFlyShown(), c.shownAfterOneFrame) << c.panelScale << (c.win ? " win" : " loss");
        local.Run(3.0f);
        EXPECT_EQ(CoinFlyShown(), c.shownAfterSettling) << c.panelScale << (c.win ? " win" : " loss");
    }
}

TEST_F(CamFollowTest, FollowsWithoutATargetOrAPanel) {
    Start();
    PlayRig::gm().gTargetFollow = nullptr;
    follow->PanelWin = nullptr;
    PlayRig::gm().ActiveCamEff();
    h.Run(1.0f);
    // Sixty frames leave about 13% of the way, a size near 2.83, so 4.0 is a loose bound.
    EXPECT_LT(camera->orthographicSize, 4.0f); // still zooms
    EXPECT_EQ(follow->transform().position(), (Vec2{0.0f, 0.0f}));
    EXPECT_FALSE(CoinFlyShown());
}

} // namespace
} // namespace kast
