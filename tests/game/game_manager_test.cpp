/*
 * Runs the level controller in a play scene built by PlayRig from fixture levels and checks the
 * course of a level: start, quest banner, win or loss panel, rewards, next level, replay and
 * leaving for the menu. Tests set static Utils values and Preferences, build the scene, step a
 * frame, act through the controller or its mapLevel, then compare the ordered log of fake service
 * calls, the texts, the sounds and the pending scene load. Level index, coins and the stored
 * template choice live outside the scene and carry state from one load to the next.
 */
#include "game/game_manager.h"
#include "game/map_level_manager.h"
#include "game/utils.h"
#include "platform/input/back_button.h"
#include "platform/store/preferences.h"
#include "play_rig.h"
#include "support/game_harness.h"

#include <gtest/gtest.h>

namespace kast {
namespace {

using testing::FakeServices;
using testing::PlayRig;
using GS = GameManager::GAMESTATE;
using Q = MapLevelManager::QUEST_TYPE;

class GameManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        // These are statics that tests change, so each test starts from the same values whatever
        // ran before it.
        Utils::LEVEL_INDEX = 0;
        Utils::currentCoin = 0;
        Utils::isSoundOn = true;
        Utils::isMusicOn = true;
    }
    // Builds the play scene at a level index with a coin balance and runs its first frame.
    void StartLevel(int levelIndex, int coins = 0, PlayRig::Options options = {}) {
        // Both values go in before the scene's first frame, which copies them to the labels.
        Utils::LEVEL_INDEX = levelIndex;
        Utils::currentCoin = coins;
        PlayRig::Install(h.world(), options);
        h.Frames(1);
    }
    // Looked up on each use, because a replay or a next-level load puts a new controller in place
    // of the old one.
    GameManager& gm() { return PlayRig::gm(); }

    FakeServices services; // before the harness: the hooks outlive the world
    GameHarness h;
};

TEST_F(GameManagerTest, FirstFrameShowsTheLevelAndCoinsAndReportsTheStart) {
    // Set before the level starts, since the first frame asks for it and shows the warning mark.
    services.achievementWaiting = true;
    StartLevel(4, 250);
    // The index counts from 0 and the shown number from 1, so index 4 reads as level 5, in the
    // start event as well.
    EXPECT_EQ(gm().txtLevel->text, "LEVEL 5");
    EXPECT_EQ(gm().levelTextGameOver->text, "LEVEL 5");
    EXPECT_EQ(gm().txtCoin->text, "250");
    EXPECT_EQ(gm().txtCoinWin->text, "250");
    EXPECT_EQ(gm().coinTemp, 250);
    EXPECT_EQ(gm().gameState, GS::BEGIN); // the loading cover starts play, not the controller
    ASSERT_TRUE(gm().mapLevel);
    EXPECT_EQ(gm().loadedTemplate(), 4);
    EXPECT_EQ(gm().mapLevel->questType, Q::OPEN_CHEST);
    EXPECT_TRUE(PlayRig::Active(gm().warningAchievment));
    // Comparing the whole list fixes the order and also shows that nothing else was called during
    // the first frame.
    EXPECT_EQ(services.calls, (std::vector<std::string>{"ShowBanner", "EventLevelStart 5"}));
    EXPECT_EQ(h.audio().Played(), (std::vector<std::string>{"acGamePlayMusic"}));
}

TEST_F(GameManagerTest, TheStartingSceneLoadsTheTemplateOfTheStoredChoice) {
    // The fixture catalogue holds five templates.
    struct Case {
        int levelIndex;
        int storedReal;
        int expected;
    };
    // A stored 0 gives way to the level index, so index 2 loads template 2; a stored 3 or 4 wins
    // over the index. Values past the five templates are dropped: a stored 9 falls back to index
    // 1, and index 7 with 0 stored ends at template 0.
    for (Case c :
         {Case{0, 0, 0}, Case{2, 0, 2}, Case{2, 3, 3}, Case{7, 0, 0}, Case{7, 4, 4}, Case{1, 9, 1}}) {
        GameHarness local;
        Utils::SetRealLevelIndex(c.storedReal);
        Utils::LEVEL_INDEX = c.levelIndex;
        PlayRig::Install(local.world(), {});
        local.Frames(1);
        EXPECT_EQ(gm().loadedTemplate(), c.expected)
            << "level index " << c.levelIndex << ", stored " << c.storedReal;
    }
}

TEST_F(GameManagerTest, InterstitialAfterLevelEightAndEveryEvenLevelNumberAfter) {
    struct Case {
        int levelIndex; // of the level just finished
        bool interstitial;
    };
    // The rule works on the level number, index plus one. Index 7 is level 8, the first with an
    // ad; 9 and 13 are levels 10 and 14. Index 5 is level 6, even but too early.
    for (Case c : {Case{0, false}, Case{5, false}, Case{6, false}, Case{7, true}, Case{8, false},
                   Case{9, true}, Case{12, false}, Case{13, true}}) {
        GameHarness local;
        // The fake services outlive each case's world, so calls from the previous case have to be
        // cleared.
        services.calls.clear();
        Utils::LEVEL_INDEX = c.levelIndex;
        PlayRig::Install(local.world(), {});
        local.Frames(1);
        gm().OnNextLevel();
        EXPECT_EQ(services.Count("ShowInterstitial"), c.interstitial ? 1 : 0)
            << "level number " << c.levelIndex + 1;
        // The ad is asked for without a callback, so the move to the next level does not wait for
        // it; the scene load is already pending below.
        EXPECT_EQ(services.Count("ShowInterstitial with callback"), 0);
        EXPECT_EQ(Utils::LEVEL_INDEX, c.levelIndex + 1);
        EXPECT_EQ(Preferences::GetInt(Utils::LEVEL_KEY, -1), c.levelIndex + 1);
        EXPECT_TRUE(local.world().sceneLoadPending());
    }
}

TEST_F(GameManagerTest, NextLevelStoresTheNextTemplateClearsPoolsAndReloads) {
    StartLevel(0);
    // Shown by hand, as no win was played, so that hiding it can be checked.
    gm().nextlvlButton->SetActive(true);
    gm().OnNextLevel();
    EXPECT_EQ(Utils::RealLevelIndex(), 1);
    EXPECT_FALSE(PlayRig::Active(gm().nextlvlButton));
    EXPECT_EQ(services.Count("ClearAllPool"), 1);
    // Enough frames for the pending load to happen and for the new controller to run its first
    // frame.
    h.Frames(2);
    EXPECT_EQ(h.world().activeScene(), "MainGame");
    EXPECT_EQ(gm().loadedTemplate(), 1);
    EXPECT_EQ(gm().txtLevel->text, "LEVEL 2");
}

TEST_F(GameManagerTest, PastTheLastTemplateTheReplayNeverDrawsASkippedOne) {
    // Five templates, template 0 skipped: advancing from the last draws 1..4.
    std::vector<int> seen(5, 0);
    for (int i = 0; i < 200; ++i) {
        // -1 lies outside the catalogue, so a value from 1 to 4 afterwards must have been written
        // by SetLevelToPlay.
        Utils::SetRealLevelIndex(-1);
        GameManager::SetLevelToPlay(5 + i, PlayRig::kFixtureCatalogue);
        int t = Utils::RealLevelIndex();
        // ASSERTs, because the value indexes seen just below.
        ASSERT_GE(t, 1);
        ASSERT_LE(t, 4);
        ++seen[static_cast<size_t>(t)];
    }
    EXPECT_EQ(seen[0], 0);
    for (int t = 1; t <= 4; ++t) {
        // 200 draws over four templates average 50 each, so a bound of 20 leaves ample room for
        // chance and still catches a template that is hardly drawn.
        EXPECT_GT(seen[static_cast<size_t>(t)], 20) << "template " << t;
    }
}

TEST_F(GameManagerTest, WinAt250Shows350ThenTheTripledRewardMakes650AndMovesOn) {
    StartLevel(0, 250); // the collect fixture
    gm().gameState = GS::PLAYING;
    // This count turns up in the log below as "DoAchievment 4 2".
    gm().enemyKill = 2;
    services.calls.clear();
    gm().mapLevel->OnWin();
    // Stops just short of the half-second wait: at 0.45 s nothing has been paid or shown, at 0.55
    // s both have.
    h.Run(0.45f);
    EXPECT_EQ(gm().txtCoin->text, "250");
    EXPECT_FALSE(gm().PanelShowing());
    h.Run(0.1f);
    EXPECT_EQ(gm().txtCoin->text, "350");
    EXPECT_EQ(Utils::currentCoin, 350);
    EXPECT_TRUE(gm().PanelShowing());
    EXPECT_EQ(gm().panelLook(), GameManager::PanelLook::Win);
    EXPECT_FALSE(PlayRig::Active(gm().BtnReplay));
    EXPECT_FALSE(PlayRig::Active(gm().effectCamera));
    EXPECT_TRUE(PlayRig::Active(gm().btnx3Coin));
    EXPECT_TRUE(PlayRig::Active(gm().phaohoa));
    EXPECT_FALSE(PlayRig::Active(gm().btnReplay2));
    EXPECT_EQ(gm().gPanelWin->sprite, "panel");
    EXPECT_EQ(h.audio().CountPlayed("acWin"), 1);
    EXPECT_TRUE(gm()._camFollow->beginFollow);
    EXPECT_EQ(gm()._camFollow->objectToFollow.Get(), gm().gTargetFollow.Get());
    // Calls from the start were cleared, so this is the end sequence alone: the banner is renewed,
    // then come row 0 for the win, row 1 for the collect quest and row 4 with the kills, and last
    // the completed level's number.
    EXPECT_EQ(services.calls,
              (std::vector<std::string>{"HideBanner", "InitBanner", "DoAchievment 0 1", "DoAchievment 1 1",
                                        "DoAchievment 4 2", "EventLevelCompleted 1"}));
    // The next-level button comes 3 s after the sequence reached the panel.
    h.Run(2.9f);
    EXPECT_FALSE(PlayRig::Active(gm().nextlvlButton));
    // The run stands at 3.45 s after OnWin here and ends at 3.6 s, either side of 0.5 s plus 3 s.
    h.Run(0.15f);
    EXPECT_TRUE(PlayRig::Active(gm().nextlvlButton));

    gm().OnX2Coin();
    EXPECT_EQ(services.Count("ShowRewardedVideo"), 1);
    EXPECT_EQ(gm().txtCoin->text, "350"); // nothing until the video reports
    // The win has already paid 100, and the video adds 300 more: 350 becomes 650. The same answer
    // also moves the level index on and asks for the next scene.
    services.AnswerVideo(true);
    EXPECT_EQ(gm().txtCoin->text, "650");
    EXPECT_EQ(Utils::currentCoin, 650);
    EXPECT_EQ(Utils::LEVEL_INDEX, 1);
    EXPECT_TRUE(h.world().sceneLoadPending());
    EXPECT_EQ(services.Count("EventReward x3_reward_win"), 1);
    services.AnswerVideo(false); // the video closes: nothing is taken back
    EXPECT_EQ(Utils::currentCoin, 650);
    EXPECT_EQ(Utils::LEVEL_INDEX, 1);
}

TEST_F(GameManagerTest, AchievementsCountedByQuestOnAWin) {
    struct Case {
        int levelIndex; // fixture template with that quest
        const char* questRow;
    };
    // Four quests, one per template; a null row means that the quest adds no achievement of its
    // own, as with template 1.
    for (Case c : {Case{0, "DoAchievment 1 1"}, Case{1, nullptr}, Case{3, "DoAchievment 2 1"},
                   Case{4, "DoAchievment 3 1"}}) {
        GameHarness local;
        services.calls.clear();
        Utils::LEVEL_INDEX = c.levelIndex;
        PlayRig::Install(local.world(), {});
        local.Frames(1);
        gm().mapLevel->OnWin();
        local.Run(0.6f);
        // The expected order is row 0 for any win, then the quest's row if there is one, then row
        // 4 with the kill count, which is 0 because nothing was killed.
        std::vector<std::string> expected{"DoAchievment 0 1"};
        if (c.questRow != nullptr) {
            expected.emplace_back(c.questRow);
        }
        expected.emplace_back("DoAchievment 4 0");
        EXPECT_EQ(services.Matching("DoAchievment"), expected) << "template " << c.levelIndex;
    }
}

TEST_F(GameManagerTest, SkippingFromTheLossPanelOfLevel5ReportsSkipLevel6) {
    StartLevel(4, 120);
    gm().gameState = GS::PLAYING;
    services.calls.clear();
    gm().mapLevel->OnLose();
    // Just past the half-second wait, so the loss panel is up.
    h.Run(0.55f);
    EXPECT_EQ(gm().panelLook(), GameManager::PanelLook::Lose);
    EXPECT_FALSE(PlayRig::Active(gm().btnTabNext));
    EXPECT_FALSE(PlayRig::Active(gm().btnx3Coin));
    EXPECT_FALSE(PlayRig::Active(gm().phaohoa));
    EXPECT_TRUE(PlayRig::Active(gm().btnReplay2));
    EXPECT_TRUE(PlayRig::Active(gm().btnSkipLevelLose));
    EXPECT_TRUE(PlayRig::Active(gm().BtnReplay)); // only a win hides the play screen's replay
    EXPECT_EQ(gm().gPanelWin->sprite, "lose");
    EXPECT_EQ(gm().txtCoin->text, "120"); // a loss pays nothing
    EXPECT_EQ(h.audio().CountPlayed("acLose"), 1);
    EXPECT_EQ(services.calls, (std::vector<std::string>{"HideBanner", "InitBanner", "EventLevelFailed 5"}));

    // No video to show: the panel stays and the player may try again.
    gm().OnSkipByVideo();
    // A refused video must change neither the index nor the scene, so the same button can be tried
    // again below.
    services.AnswerVideo(false);
    EXPECT_EQ(Utils::LEVEL_INDEX, 4);
    EXPECT_FALSE(h.world().sceneLoadPending());

    gm().OnSkipByVideo();
    services.AnswerVideo(true);
    EXPECT_EQ(Utils::LEVEL_INDEX, 5);
    // The event names the level being skipped to: index 4 is level 5, so it says 6. A single entry
    // also shows that the refused video reported no reward.
    EXPECT_EQ(services.Matching("EventReward"), (std::vector<std::string>{"EventReward skip_level_6"}));
    EXPECT_TRUE(h.world().sceneLoadPending());
}

TEST_F(GameManagerTest, TheFirstOutcomeToReachThePanelKeepsItsLook) {
    struct Case {
        bool winFirst;
        float gap; // seconds between the two reports
    };
    // A gap of 0 puts both reports in the same frame, 0.2 s puts the second inside the first one's
    // half-second wait, and 1.0 s puts it after the panel has appeared.
    for (Case c :
         {Case{true, 0.0f}, Case{true, 0.2f}, Case{true, 1.0f}, Case{false, 0.0f}, Case{false, 1.0f}}) {
        GameHarness local;
        services.calls.clear();
        Utils::currentCoin = 250;
        Utils::LEVEL_INDEX = 0;
        PlayRig::Install(local.world(), {});
        local.Frames(1);
        MapLevelManager& level = *gm().mapLevel;
        c.winFirst ? level.OnWin() : level.OnLose();
        local.Run(c.gap);
        c.winFirst ? level.OnLose() : level.OnWin();
        // Covers the wait before the panel and the three seconds before the next-level button, 3.5
        // s in all, even when the win is reported second.
        local.Run(4.0f);
        std::string label = std::string(c.winFirst ? "win" : "loss") + " first, gap " + std::to_string(c.gap);
        EXPECT_EQ(gm().panelLook(), c.winFirst ? GameManager::PanelLook::Win : GameManager::PanelLook::Lose)
            << label;
        EXPECT_EQ(gm().gPanelWin->sprite, c.winFirst ? "panel" : "lose") << label;
        // A win first pays 100 and the later loss takes nothing back; a win arriving after a loss
        // pays nothing.
        EXPECT_EQ(Utils::currentCoin, c.winFirst ? 350 : 250) << label;
        // The sum is 1 because the second outcome must not play its sound either.
        EXPECT_EQ(local.audio().CountPlayed("acWin") + local.audio().CountPlayed("acLose"), 1) << label;
        // Both sequences refresh the banner; a win's next-level timer runs even behind a loss.
        EXPECT_EQ(services.Count("InitBanner"), 2) << label;
        EXPECT_TRUE(PlayRig::Active(gm().nextlvlButton)) << label;
    }
}

TEST_F(GameManagerTest, QuestBannerCarriesTheTwoDigitLevelNumber) {
    StartLevel(2); // level 3, a collect fixture
    // The number is padded to two digits and the quest text is put in capitals, as the "Save her!"
    // case below shows from mixed case.
    EXPECT_EQ(gm().txtQuestText->text, "<color=#FFBC01> LEVEL 03</color> COLLECT ALL GEMS");
    EXPECT_EQ(gm().imgQuestImage->sprite, "quest_collect");

    struct Case {
        int number;
        const char* text;
    };
    // Padding adds a zero below 10 and cuts nothing above 99: 5 gives 05 and 123 stays 123.
    for (Case c : {Case{1, "01"}, Case{5, "05"}, Case{10, "10"}, Case{12, "12"}, Case{123, "123"}}) {
        EXPECT_EQ(GameManager::TwoDigitNumber(c.number), c.text);
    }
    EXPECT_EQ(GameManager::QuestBannerText(12, "Save her!"), "<color=#FFBC01> LEVEL 12</color> SAVE HER!");
}

TEST_F(GameManagerTest, QuestsWithoutABannerKeepTheAuthoredLook) {
    StartLevel(0);
    // Marker values that no quest would write, so any overwriting shows.
    gm().txtQuestText->text = "authored";
    gm().imgQuestImage->sprite = "authored_icon";
    for (Q q : {Q::NONE, Q::ALL}) {
        gm().OnInitQuestText(q);
        EXPECT_EQ(gm().txtQuestText->text, "authored");
        EXPECT_EQ(gm().imgQuestImage->sprite, "authored_icon");
    }
    // The same widgets do change for a quest that has a banner, so the unchanged markers above
    // mean something.
    gm().OnInitQuestText(Q::KILL);
    EXPECT_EQ(gm().txtQuestText->text, "<color=#FFBC01> LEVEL 01</color> KILL THE ENEMIES");
}

TEST_F(GameManagerTest, ReplayStartsTheLevelAfreshAtTheSameIndex) {
    StartLevel(3);
    // Leaves traces of play, a state, kills, gems and the sound flag, each of which must be gone
    // after the replay.
    gm().gameState = GS::PLAYING;
    gm().enemyKill = 3;
    gm().totalGems = 7;
    gm().PlaySoundLavaOnWater();
    ASSERT_TRUE(gm().playingSoundLava);
    services.calls.clear();
    gm().OnReplay();
    // Replaying clears the pools and asks for no ad or banner; it also leaves the level index
    // alone.
    EXPECT_EQ(services.calls, (std::vector<std::string>{"ClearAllPool"}));
    h.Frames(2);
    ASSERT_NE(GameManager::Instance, nullptr);
    EXPECT_EQ(gm().enemyKill, 0);
    EXPECT_EQ(gm().totalGems, 0);
    EXPECT_FALSE(gm().playingSoundLava);
    EXPECT_EQ(gm().gameState, GS::BEGIN);
    EXPECT_EQ(Utils::LEVEL_INDEX, 3);
    EXPECT_EQ(gm().loadedTemplate(), 3);
    // The lava-on-water sound may be heard again in the new run of the level.
    int lavaBefore = h.audio().CountPlayed("acLavaOnWater");
    // The audio log still holds the play from before the replay, so the check is a rise of one and
    // not a fixed count.
    gm().PlaySoundLavaOnWater();
    EXPECT_EQ(h.audio().CountPlayed("acLavaOnWater"), lavaBefore + 1);
}

TEST_F(GameManagerTest, LavaOnWaterSoundOncePerLevelStoneEveryTime) {
    StartLevel(0);
    for (int i = 0; i < 3; ++i) {
        gm().PlaySoundLavaOnWater();
    }
    EXPECT_EQ(h.audio().CountPlayed("acStoneApear"), 3);
    // The first call sets playingSoundLava, which holds the clip back on the other two; the stone
    // sound does not look at the flag.
    EXPECT_EQ(h.audio().CountPlayed("acLavaOnWater"), 1);
}

TEST_F(GameManagerTest, LeavingForTheMenuSkipsItsSplashAndAsksForPanels) {
    struct Case {
        // A member pointer lets one loop press all three buttons; request is the extra service
        // call expected, or null for the plain menu button.
        void (GameManager::*button)();
        const char* request;
    };
    for (Case c :
         {Case{&GameManager::GoToMenu, nullptr}, Case{&GameManager::BtnAchievement, "RequestOpenAchievement"},
          Case{&GameManager::BtnCastle, "RequestOpenCastle"}}) {
        GameHarness local;
        services.calls.clear();
        PlayRig::Install(local.world(), {});
        local.Frames(1);
        // Cleared a second time to drop what the level's own start logged, so the next comparison
        // holds just the button's calls.
        services.calls.clear();
        (gm().*c.button)();
        std::vector<std::string> expected;
        if (c.request != nullptr) {
            expected.emplace_back(c.request);
        }
        // The panel request has to come before the pools are cleared; the comparison is by order.
        expected.emplace_back("ClearAllPool");
        EXPECT_EQ(services.calls, expected);
        EXPECT_EQ(Preferences::GetInt(Utils::SHOW_SPLASH, 0), 1);
        local.Frames(1);
        EXPECT_EQ(local.world().activeScene(), "MainMenu");
        EXPECT_EQ(GameManager::Instance, nullptr);
        // The log had no HideBanner right after the button, so this one came with the change of
        // scene.
        EXPECT_EQ(services.Count("HideBanner"), 1); // the controller went away with its scene
        // Put back to 0, so that in the next case a 1 can come from the button alone.
        Preferences::SetInt(Utils::SHOW_SPLASH, 0);
    }
}

TEST_F(GameManagerTest, TheBackKeyClosesAPanelOverTheLevelElseLeavesForTheMenuOnce) {
    // Drops handlers left by earlier tests. It comes before StartLevel so that whatever the scene
    // registers stays in place.
    BackButton::Clear();
    StartLevel(0);
    Preferences::SetInt(Utils::SHOW_SPLASH, 0);
    // A panel over the level (an ad card, say) closes first, and the level stays.
    int closed = 0;
    int owner = 0;
    // The address of owner serves merely as a key for the entry; its value is not used.
    BackButton::PushPanel(&owner, [&closed] { ++closed; });
    EXPECT_TRUE(BackButton::Press());
    EXPECT_EQ(closed, 1);
    EXPECT_FALSE(h.world().sceneLoadPending());

    services.calls.clear();
    // The panel's entry was used up by the first press, so this one reaches the level and leaves
    // for the menu.
    EXPECT_TRUE(BackButton::Press());
    EXPECT_TRUE(h.world().sceneLoadPending());
    EXPECT_EQ(Preferences::GetInt(Utils::SHOW_SPLASH, 0), 1);
    EXPECT_EQ(h.audio().CountPlayed("acClick"), 1);
    BackButton::Press(); // a second press on the way out does nothing more
    EXPECT_EQ(services.Count("ClearAllPool"), 1);
    EXPECT_EQ(h.audio().CountPlayed("acClick"), 1);
    h.Frames(1);
    EXPECT_EQ(h.world().activeScene(), "MainMenu");
    EXPECT_EQ(GameManager::Instance, nullptr);
    // The stored flag outlives this world, so it is reset for whatever runs next.
    Preferences::SetInt(Utils::SHOW_SPLASH, 0);
}

TEST_F(GameManagerTest, ALevelPlaysToItsPanelWithNoServicesAtAll) {
    // The fixture has already installed its fakes, so the hooks are emptied before the scene
    // starts.
    ServiceHooks::Clear();
    StartLevel(1, 40, {.withSound = false});
    gm().OnX2Coin(); // no ad service: nothing happens
    gm().OnSkipByVideo();
    gm().SoundClickButton();
    gm().PlaySoundLavaOnWater();
    EXPECT_FALSE(gm().playingSoundLava); // only a sound manager marks the sound as heard
    gm().mapLevel->OnWin();
    h.Run(0.6f);
    // The reward is the controller's own work and needs no service: 40 plus 100.
    EXPECT_EQ(Utils::currentCoin, 140);
    EXPECT_TRUE(gm().PanelShowing());
    EXPECT_FALSE(PlayRig::Active(gm().warningAchievment)); // left as authored
    EXPECT_TRUE(h.audio().Played().empty());
    gm().OnNextLevel();
    EXPECT_EQ(Utils::LEVEL_INDEX, 2);
}

TEST_F(GameManagerTest, ABrokenCatalogueLeavesAnEmptyLevelThatStillRuns) {
    // Both names must end the same way: no layout, template -1, and a scene that can still be
    // reloaded.
    for (const char* file : {"levels/fixtures/no_such_catalogue.json", "levels/fixtures/chest.json"}) {
        GameHarness local;
        PlayRig::Install(local.world(), {.catalogue = file});
        local.Frames(1);
        EXPECT_FALSE(gm().mapLevel) << file;
        EXPECT_EQ(gm().loadedTemplate(), -1) << file;
        gm().OnNextLevel(); // nothing to choose from: the real index is left alone
        // Lets the reload run its course, showing that a second start without a layout works as
        // well.
        local.Frames(2);
        EXPECT_EQ(local.world().activeScene(), "MainGame");
    }
}

TEST_F(GameManagerTest, TestModeCreatesNoLayout) {
    // Index 2 does load a layout in other tests, so its absence here comes from isTest and not
    // from the catalogue.
    StartLevel(2, 0, {.isTest = true});
    EXPECT_FALSE(gm().mapLevel);
    EXPECT_EQ(gm().loadedTemplate(), -1);
    // The static pointer is checked too, so no level object can have been made without being bound
    // to the controller.
    EXPECT_EQ(MapLevelManager::Instance, nullptr);
}

} // namespace
} // namespace kast
