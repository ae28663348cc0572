/*
 * Plays the achievement panel inside a loaded menu: DoAchievment on the hub adds progress, the
 * rows show it when the panel opens, and BtnClaim pays the coins and moves a row to its next
 * stage. The fixture's Open swaps in a small two-stage catalogue, which the expected texts and
 * numbers rest on. The last test keeps the shipped catalogue and goes from the play scene back to
 * the menu.
 */
#include "game/game_manager.h"
#include "menu_rig.h"
#include "meta_rig.h"
#include "metagame/bouder_achievment.h"
#include "platform/ui/image.h"
#include "platform/ui/scroll_view.h"
#include "platform/ui/text.h"

#include <gtest/gtest.h>

namespace kast {
namespace {

using testing::MenuRig;

class Achievements : public ::testing::Test {
protected:
    // The menu with the fixture catalogue in place of the shipped one: achievement 0 has the
    // stages (require 5, reward 50) and (require 20, reward 100).
    void Open() {
        rig.Open();
        rig.hub().dataAchievement = DataAchievement::Load("catalogues/fixtures/achievements_two_stages.json");
        // Collected while the panel is still closed. The tests take row(i) to be achievement i, so
        // the order of this lookup matters.
        rows = h.world().FindObjectsOfType<BouderAchievment>(true);
        ASSERT_EQ(rows.size(), 5u);
    }
    void OpenPanel() {
        rig.menu().OpenAchievement(true);
        h.Run(0.4f);
    }
    BouderAchievment& row(int i) { return *rows[static_cast<size_t>(i)]; }

    MenuRig rig;
    // A reference into rig, so it has to be declared after it.
    GameHarness& h = rig.h;
    std::vector<BouderAchievment*> rows;
};

TEST_F(Achievements, ARowShowsItsStageAndTheClaimMovesItOn) {
    Open();
    OpenPanel();
    BouderAchievment& r = row(0);
    EXPECT_EQ(r.nameQuestText->text, "Winner 1");
    EXPECT_EQ(r.desQuestText->text, "Win 5 levels");
    EXPECT_EQ(r.processText->text, "0/5");
    EXPECT_EQ(r.rewardText->text, "50");
    EXPECT_FLOAT_EQ(r.fillImg->fillAmount, 0.0f);
    EXPECT_TRUE(r.lockClaim->activeSelf());
    EXPECT_EQ(row(1).desQuestText->text, "Collect the gems"); // no "xx": shown as it is
    rig.achievements().OpenMe(false);
    h.Run(0.4f);

    for (int win = 0; win < 5; ++win) {
        rig.hub().DoAchievment(0, 1);
    }
    rig.menu().CheckDisplayWarningAchievement();
    EXPECT_TRUE(MenuRig::Shown(rig.menu().warningAchievement));
    testing::RecordingStore& store = testing::UseRecordingStore();
    rig.hub().SaveData();
    // What was pending is saved and the list emptied first, so the one commit counted below is the
    // claim's own.
    store.commits.clear();

    Utils::currentCoin = 10;
    rig.Click("BtnAchievement");
    h.Run(0.4f);
    // The open panel hides the menu's warning although the reward is still unclaimed.
    EXPECT_FALSE(MenuRig::Shown(rig.menu().warningAchievement));
    EXPECT_FALSE(r.lockClaim->activeSelf());
    EXPECT_EQ(r.processText->text, "5/5");
    r.BtnClaim();
    EXPECT_EQ(Utils::currentCoin, 60);
    EXPECT_EQ(rig.achievements().coinText->text, "60");
    EXPECT_EQ(r.nameQuestText->text, "Winner 2");
    EXPECT_EQ(r.processText->text, "0/20");
    EXPECT_EQ(r.rewardText->text, "100");
    EXPECT_TRUE(r.lockClaim->activeSelf());
    ASSERT_EQ(store.commits.size(), 1u) << "the coins and the next stage in one commit";
    EXPECT_EQ(Preferences::GetInt("totalcoin", 0), 60);
    r.BtnClaim(); // nothing waits
    EXPECT_EQ(Utils::currentCoin, 60);
    rig.achievements().OpenMe(false);
    EXPECT_FALSE(MenuRig::Shown(rig.menu().warningAchievement));
}

TEST_F(Achievements, ExtraProgressIsLostAtTheClaimAndTheLastStageRepeats) {
    Open();
    rig.hub().DoAchievment(4, 7); // seven kills against a stage of five
    OpenPanel();
    BouderAchievment& r = row(4);
    EXPECT_EQ(r.processText->text, "7/5");
    EXPECT_FLOAT_EQ(r.fillImg->fillAmount, 1.4f); // the image shows it full
    r.BtnClaim();
    // The surplus of 7 - 5 = 2 is dropped: the next stage starts at 0, not at 2.
    EXPECT_EQ(r.processText->text, "0/12");
    rig.hub().DoAchievment(4, 12);
    // The panel is already open, so the row is redrawn by hand before the claim.
    r.DisplayContent();
    r.BtnClaim(); // the last stage
    // With no third stage the level stays at 2 and the same stage starts over at 0/12.
    EXPECT_EQ(rig.hub().saveDataAchievement[4].currentLevel, 2);
    EXPECT_EQ(r.nameQuestText->text, "Slayer 2");
    EXPECT_EQ(r.processText->text, "0/12");
    EXPECT_EQ(r.rewardText->text, "200");
}

TEST_F(Achievements, OpeningScrollsTheListToItsBottomEnd) {
    Open();
    OpenPanel();
    ScrollView& list = *rig.achievements().sc;
    EXPECT_GT(list.ScrollRange(), 0.0f) << "the rows do not all fit: the list scrolls";
    EXPECT_FLOAT_EQ(list.verticalNormalizedPosition(), 0.0f);
    // Moved to the top first, so the second check shows that opening scrolls the list and not that
    // it kept its place.
    list.SetVerticalNormalizedPosition(1.0f);
    rig.achievements().OpenMe(false);
    h.Run(0.4f);
    OpenPanel();
    EXPECT_FLOAT_EQ(list.verticalNormalizedPosition(), 0.0f);
}

TEST_F(Achievements, ThePlayScreensButtonOpensThePanelInTheMenu) {
    rig.Open();
    rig.hub().DoAchievment(0, 1); // the first win of the shipped catalogue waits to be claimed
    ASSERT_TRUE(h.LoadScene("MainGame"));
    h.Frames(2);
    ASSERT_NE(GameManager::Instance, nullptr);
    EXPECT_TRUE(GameManager::Instance->warningAchievment->activeSelf());
    GameManager::Instance->BtnAchievement();
    h.Frames(2);
    EXPECT_EQ(h.world().activeScene(), "MainMenu");
    EXPECT_TRUE(rig.achievements().isOpen());
    EXPECT_FALSE(MenuRig::Shown(rig.menu().SplashScreen));
    // The flag is static and outlives the scene: left set, it would carry over into the next visit
    // to the menu.
    EXPECT_FALSE(MenuController::openAchievement);
}

} // namespace
} // namespace kast
