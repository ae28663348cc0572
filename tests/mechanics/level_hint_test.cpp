#include "game/game_manager.h"
#include "game/play_rig.h"
#include "mechanics/level_hint.h"
#include "mechanics/stick_barrier.h"
#include "mechanics/tap_hint.h"
#include "platform/core/scene_object.h"
#include "platform/core/world.h"
#include "platform/physics/collider_2d.h"
#include "platform/ui/button.h"
#include "support/game_harness.h"

#include <gtest/gtest.h>
#include <optional>
#include <string>

namespace kast {
namespace {

using testing::FakeServices;
using Kind = WinningOrders::Advice::Kind;

// The authored play scene on a fixture level of three pins a, b and c, whose recorded winning
// orders are a, b and b, a, c.
class LevelHintTest : public ::testing::Test {
protected:
    void SetUp() override {
        Utils::LEVEL_INDEX = 0;
        ASSERT_TRUE(h.LoadScene("MainGame"));
        ASSERT_NE(GameManager::Instance, nullptr);
        GameManager::Instance->levelConfig = "levels/fixtures/hint_catalogue.json";
        h.Run(1.0f); // the loading cover fades and play begins
        ASSERT_EQ(gm().gameState, GameManager::GAMESTATE::PLAYING);
        hint = h.world().FindObjectOfType<LevelHint>();
        ASSERT_NE(hint, nullptr);
    }
    GameManager& gm() { return *GameManager::Instance; }
    // Where a finger pulls the pin; none once it has left.
    std::optional<Vec2> Touch(const char* name) {
        Transform* t = gm().mapLevel->transform().Find(name);
        if (t == nullptr || !t->gameObject().activeInHierarchy()) {
            return std::nullopt;
        }
        return t->gameObject().GetComponent<Collider2D>()->bounds().Center();
    }
    void Pull(const char* name) {
        ASSERT_TRUE(Touch(name)) << name;
        h.Tap(*Touch(name));
        h.Frames(2);
    }
    void PressHint() {
        ASSERT_TRUE(hint->btnHint->activeInHierarchy());
        hint->btnHint->GetComponent<Button>()->Click();
        h.Frames(2);
    }
    // The pin the hint's hand rests on, or "" when no hand points.
    std::string Pointed() {
        SceneObject* hand = hint->hand();
        TapHint* tap = hand != nullptr && hand->activeInHierarchy() ? hand->GetComponent<TapHint>() : nullptr;
        if (tap == nullptr || !tap->Pointing()) {
            return "";
        }
        const Vec2 tip = hand->transform.position();
        for (const char* name : {"a", "b", "c"}) {
            if (const std::optional<Vec2> at = Touch(name); at && Vec2::Distance(tip, *at) < 0.05f) {
                return name;
            }
        }
        return "elsewhere";
    }

    FakeServices services;
    GameHarness h;
    LevelHint* hint = nullptr;
};

TEST_F(LevelHintTest, AfterARightPullItPointsAtTheNextPinOfAWinningOrder) {
    EXPECT_EQ(hint->orders().wins.size(), 2u);
    EXPECT_TRUE(hint->videoBadge->activeInHierarchy());
    PressHint(); // the first hint of a play is paid for with a video
    EXPECT_EQ(services.Count("ShowRewardedVideo"), 1);
    EXPECT_EQ(Pointed(), "");
    services.pendingVideo(true);
    h.Frames(2);
    EXPECT_EQ(services.Count("EventReward hint_level_1"), 1);
    EXPECT_FALSE(hint->videoBadge->activeInHierarchy());
    EXPECT_EQ(Pointed(), "a");

    Pull("a");
    EXPECT_EQ(gm().pullsMade, std::vector<std::string>{"a"});
    EXPECT_EQ(Pointed(), ""); // the hand goes with the pull
    PressHint();              // and comes back, free for the rest of the play, at the next pin
    EXPECT_EQ(services.Count("ShowRewardedVideo"), 1);
    EXPECT_EQ(Pointed(), "b");
    EXPECT_FALSE(hint->panelHint->activeInHierarchy());

    Pull("b"); // a whole winning order: nothing is left to pull
    PressHint();
    EXPECT_TRUE(hint->doneMessage->activeInHierarchy());
    EXPECT_FALSE(hint->lostMessage->activeInHierarchy());
    h.Run(LevelHint::kDoneSeconds + 0.2f);
    EXPECT_FALSE(hint->panelHint->activeInHierarchy());
}

TEST_F(LevelHintTest, AfterAWrongPullItSaysSoAndOffersTheReplay) {
    Pull("c"); // no winning order starts with c
    EXPECT_EQ(hint->Advice().kind, Kind::Lost);
    PressHint();
    EXPECT_EQ(services.Count("ShowRewardedVideo"), 0); // no video to hear the level is lost
    EXPECT_EQ(Pointed(), "");
    ASSERT_TRUE(hint->panelHint->activeInHierarchy());
    ASSERT_TRUE(hint->lostMessage->activeInHierarchy());
    EXPECT_FALSE(hint->doneMessage->activeInHierarchy());
    Transform* replay = hint->lostMessage->transform.Find("BtnReplay");
    ASSERT_NE(replay, nullptr);
    replay->gameObject().GetComponent<Button>()->Click();
    EXPECT_EQ(services.Count("ClearAllPool"), 1);
    h.Frames(1);
    EXPECT_EQ(h.world().activeScene(), "MainGame");
}

TEST_F(LevelHintTest, AWrongPullAfterARightOneLeavesEveryWinningOrderToo) {
    PressHint();
    services.pendingVideo(false); // closed early: no hint, and the next press asks again
    h.Frames(2);
    EXPECT_EQ(Pointed(), "");
    Pull("b");
    Pull("c");
    PressHint();
    EXPECT_EQ(services.Count("ShowRewardedVideo"), 1);
    EXPECT_TRUE(hint->lostMessage->activeInHierarchy());
    hint->lostMessage->transform.Find("BtnClose")->gameObject().GetComponent<Button>()->Click();
    h.Frames(1);
    EXPECT_FALSE(hint->panelHint->activeInHierarchy());
}

} // namespace
} // namespace kast
