/*
 * Checks how the save hub loads progress from the preference store, counts achievements and writes
 * the progress back. A test builds a GameHarness, seeds Preferences where it needs a stored save,
 * and makes the hub after that, because the hub reads the store as it is created. Loaded values
 * land partly in the hub's lists and partly in the statics of Utils and DataParam. Tests that look
 * at writes put in a recording store once the harness exists and clear its commits after the hub
 * is up, so that start-up writes are not counted.
 */
#include "characters/hero_selection.h"
#include "game/service_hooks.h"
#include "game/utils.h"
#include "meta_rig.h"
#include "metagame/data_controller.h"
#include "metagame/data_param.h"
#include "platform/audio/log_capture.h"
#include "platform/store/preferences.h"

#include <gtest/gtest.h>

namespace kast {
namespace {

using test::LogCapture;
using testing::MakeSaveHub;
using testing::SevenKeys;

// Four heroes where the default catalogue has six, so a stored array can be tried both shorter
// (three) and longer (eight) than the list.
constexpr const char* kFourHeroes = "catalogues/fixtures/heroes_four.json";
// Achievement 0 reaches its first stage at 5 and achievement 4 its last stage at 12; the counting
// test depends on both numbers.
constexpr const char* kTwoStages = "catalogues/fixtures/achievements_two_stages.json";

TEST(DataController, FirstStartFromAnEmptyStore) {
    GameHarness h;
    // Stale values on purpose: the zeros expected below must come from the load and not from
    // statics that happened to be zero.
    Utils::currentCoin = 55;
    DataParam::currentHero = 3;
    DataController* hub = MakeSaveHub(h);
    ASSERT_NE(hub, nullptr);
    EXPECT_EQ(DataController::instance, hub);
    ASSERT_EQ(hub->savehero.size(), 6u);
    for (size_t i = 0; i < hub->savehero.size(); ++i) {
        EXPECT_EQ(hub->savehero[i].unlock, i == 0) << i;
    }
    ASSERT_EQ(hub->saveDataAchievement.size(), 5u);
    for (const SaveDataAchievement& a : hub->saveDataAchievement) {
        EXPECT_EQ(a.currentLevel, 0);
        EXPECT_EQ(a.currentNumber, 0);
        EXPECT_FALSE(a.pass);
    }
    ASSERT_EQ(hub->saveCastle.size(), 27u);
    for (const SaveCastle& c : hub->saveCastle) {
        EXPECT_FALSE(c.unlock);
    }
    EXPECT_EQ(DataParam::currentHero, 0);
    EXPECT_EQ(DataParam::currentLevelCastle, 0);
    EXPECT_EQ(Utils::currentCoin, 0);
    EXPECT_FALSE(hub->CheckWarningAchievement());
    ASSERT_NE(HeroSelection::Get(), nullptr);
    EXPECT_EQ(HeroSelection::Get()->nameSkin, "knight");
}

TEST(DataController, LoadsWhatEarlierVersionsStored) {
    GameHarness h;
    Preferences::SetString("savehero", R"([{"unlock":false},{"unlock":true},{"unlock":false}])");
    // The null leaves achievement 1 at its defaults, while entry 0 beside it is read as usual.
    Preferences::SetString("saveachievement", R"([{"currentLevel":1,"currentNumber":4,"pass":false},null])");
    Preferences::SetString("savecastle", R"([{"unlock":false},{"unlock":true}])");
    Preferences::SetInt("currenthero", 1);
    Preferences::SetInt("currentlevelcastle", 1);
    Preferences::SetInt("totalcoin", 1234);
    Preferences::SetInt("firsttime", 1);
    DataController* hub = MakeSaveHub(h, kFourHeroes);
    ASSERT_NE(hub, nullptr);
    // Four heroes over a save of three: the first forced owned, the new fourth locked.
    ASSERT_EQ(hub->savehero.size(), 4u);
    EXPECT_TRUE(hub->savehero[0].unlock);
    EXPECT_TRUE(hub->savehero[1].unlock);
    EXPECT_FALSE(hub->savehero[3].unlock);
    EXPECT_EQ(hub->saveDataAchievement[0].currentNumber, 4);
    EXPECT_EQ(hub->saveDataAchievement[1].currentNumber, 0);
    EXPECT_TRUE(hub->saveCastle[1].unlock);
    EXPECT_EQ(hub->saveCastle.size(), 27u);
    EXPECT_EQ(DataParam::currentHero, 1);
    EXPECT_EQ(DataParam::currentLevelCastle, 1);
    EXPECT_EQ(Utils::currentCoin, 1234);
    EXPECT_EQ(DataParam::firsttime, 1);

    // The save writes the merged list and not the text that was read: three stored heroes come
    // back as four, with hero 0 now true.
    ASSERT_TRUE(hub->SaveData());
    EXPECT_EQ(Preferences::GetString("savehero", ""),
              R"([{"unlock":true},{"unlock":true},{"unlock":false},{"unlock":false}])");
    EXPECT_EQ(Preferences::GetInt("firsttime", 0), 1);
    EXPECT_EQ(Preferences::GetInt("totalcoin", 0), 1234);
}

TEST(DataController, ALongerStoredArrayIsCutAtTheNextSave) {
    GameHarness h;
    // Entries 4 and 7 are unlocked but lie past the four heroes, so the save loses them. The empty
    // objects at 2 and 3 count as locked.
    Preferences::SetString(
        "savehero", R"([{"unlock":true},{"unlock":true},{},{},{"unlock":true},{},{},{"unlock":true}])");
    DataController* hub = MakeSaveHub(h, kFourHeroes);
    ASSERT_EQ(hub->savehero.size(), 4u);
    hub->SaveData();
    EXPECT_EQ(Preferences::GetString("savehero", ""),
              R"([{"unlock":true},{"unlock":true},{"unlock":false},{"unlock":false}])");
}

TEST(DataController, AnUnreadableKeyKeepsItsDefaultsAndIsKeptAside) {
    GameHarness h;
    // The text breaks off inside its second entry, so the whole key is refused. Coins and
    // achievements sit under their own keys and still load.
    const std::string broken = R"([{"unlock":true},{"unlock":tr)";
    Preferences::SetString("savehero", broken);
    Preferences::SetString("saveachievement", R"([{"currentLevel":2,"currentNumber":3,"pass":true}])");
    Preferences::SetInt("totalcoin", 300);
    Preferences::SetInt("currenthero", 0);
    LogCapture logs;
    DataController* hub = MakeSaveHub(h);
    EXPECT_TRUE(logs.Has({"savehero", "cannot be read"}));
    EXPECT_TRUE(logs.Has({"savehero.damaged-1"}));
    EXPECT_EQ(Utils::currentCoin, 300);
    EXPECT_TRUE(hub->saveDataAchievement[0].pass);
    EXPECT_TRUE(hub->savehero[0].unlock);
    EXPECT_FALSE(hub->savehero[1].unlock);
    // The copy must match byte for byte, because the next save overwrites savehero itself.
    EXPECT_EQ(Preferences::GetString("savehero.damaged-1", ""), broken);

    // A run killed before it saved finds the same text again: it is not kept twice.
    h.world().DestroyImmediate(hub->gameObject());
    // The old hub had to be destroyed first: a second hub beside a living one gives way to it and
    // would not read the store.
    MakeSaveHub(h);
    EXPECT_FALSE(Preferences::HasKey("savehero.damaged-2"));
    DataController::instance->SaveData();
    EXPECT_EQ(Preferences::GetString("savehero.damaged-1", ""), broken);
    EXPECT_EQ(Preferences::GetString("savehero", "").substr(0, 17), R"([{"unlock":true},)");
}

TEST(DataController, WritesTheSevenKeysTogetherWhenTheAppGoesAway) {
    GameHarness h;
    testing::RecordingStore& store = testing::UseRecordingStore();
    DataController* hub = MakeSaveHub(h);
    store.commits.clear();
    hub->OnApplicationFocus(true);
    hub->OnApplicationPause(false);
    EXPECT_TRUE(store.commits.empty()) << "regaining focus or resuming writes nothing";
    // Nothing is earned between the steps, so losing focus, pausing and quitting must write
    // without waiting for a change. Clearing at the top ties the single commit to that one event.
    for (int step = 0; step < 3; ++step) {
        store.commits.clear();
        if (step == 0) {
            h.world().BroadcastApplicationFocus(false);
        } else if (step == 1) {
            h.world().BroadcastApplicationPause(true);
        } else {
            h.world().BroadcastApplicationQuit();
        }
        ASSERT_EQ(store.commits.size(), 1u) << step;
        EXPECT_EQ(store.commits[0], SevenKeys()) << step;
    }
    // This list was not cleared since the store was put in, so it also covers the hub's creation.
    EXPECT_TRUE(store.singleWrites.empty());
}

TEST(DataController, SavesOnceAtTheEndOfAFrameThatEarnedSomething) {
    GameHarness h;
    testing::RecordingStore& store = testing::UseRecordingStore();
    MakeSaveHub(h);
    // Lets a save left over from loading happen now, so that it is not taken for the one under
    // test.
    h.Frames(1);
    store.commits.clear();
    Utils::currentCoin += Utils::BASE_COIN;
    // SaveCoin and DoAchievment leave the write to the end of the frame, so three calls cost one
    // commit.
    Utils::SaveCoin();
    ServiceHooks::DoAchievment(0, 1);
    ServiceHooks::DoAchievment(4, 2);
    EXPECT_TRUE(store.commits.empty());
    h.Frames(1);
    ASSERT_EQ(store.commits.size(), 1u);
    EXPECT_EQ(Preferences::GetInt("totalcoin", 0), 100);
    EXPECT_EQ(Preferences::GetString("saveachievement", "").substr(0, 49),
              R"([{"currentLevel":0,"currentNumber":1,"pass":true})");
    h.Frames(3);
    EXPECT_EQ(store.commits.size(), 1u) << "nothing new, nothing written";
}

TEST(DataController, CountsProgressOnlyWhileNoRewardWaits) {
    GameHarness h;
    DataController* hub = MakeSaveHub(h, "catalogues/heroes.json", kTwoStages);
    std::vector<SaveDataAchievement>& a = hub->saveDataAchievement;

    // 4 of 5 sets nothing, then 4 + 1 = 5 sets pass. The next 3 are dropped, so the count stays at
    // 5 and does not become 8.
    hub->DoAchievment(0, 4);
    EXPECT_FALSE(a[0].pass);
    EXPECT_FALSE(hub->CheckWarningAchievement());
    hub->DoAchievment(0, 1);
    EXPECT_TRUE(a[0].pass);
    EXPECT_TRUE(hub->CheckWarningAchievement());
    hub->DoAchievment(0, 3); // the reward waits: nothing counted
    EXPECT_EQ(a[0].currentNumber, 5);

    // Past the last stage the last stage's requirement applies (12 for achievement 4).
    a[4] = {7, 11, false};
    // Adding 0 still runs the check: 11 is below 12 here, and the 1 that follows reaches it.
    hub->DoAchievment(4, 0);
    EXPECT_FALSE(a[4].pass);
    hub->DoAchievment(4, 1);
    EXPECT_TRUE(a[4].pass);
    // A level without kills still sets the reward when the count already meets the stage.
    a[4] = {0, 5, false};
    hub->DoAchievment(4, 0);
    EXPECT_TRUE(a[4].pass);

    LogCapture logs;
    // An id outside the list must be reported and not used as an index. The message is checked for
    // 9; for -1 the call just has to return.
    hub->DoAchievment(9, 1);
    hub->DoAchievment(-1, 1);
    EXPECT_TRUE(logs.Has({"achievement 9"}));
}

TEST(DataController, ACopyInAReloadedMenuGoesAndTheStateStaysInMemory) {
    GameHarness h;
    h.world().RegisterScene("Menu", [](World& w) {
        SceneObject& o = w.CreateObject("DataController");
        o.AddComponent<DataController>();
    });
    ASSERT_TRUE(h.LoadScene("Menu"));
    DataController* first = DataController::instance;
    ASSERT_NE(first, nullptr);
    Utils::currentCoin = 450; // earned in play, not yet written
    first->savehero[2].unlock = true;
    // The store now disagrees with memory: a copy that read it would turn 450 into 9999.
    Preferences::SetInt("totalcoin", 9999);
    ASSERT_TRUE(h.LoadScene("Menu"));
    h.Frames(1);
    EXPECT_EQ(DataController::instance, first);
    EXPECT_EQ(h.world().FindObjectsOfType<DataController>().size(), 1u);
    EXPECT_EQ(Utils::currentCoin, 450);
    EXPECT_TRUE(first->savehero[2].unlock);
}

TEST(DataController, ASelectionOutsideTheCatalogueFallsBackToTheFirstHero) {
    GameHarness h;
    // Valid positions are 0 to 5. The log has to name both the key and the refused value.
    Preferences::SetInt("currenthero", 17);
    LogCapture logs;
    MakeSaveHub(h);
    EXPECT_EQ(DataParam::currentHero, 0);
    EXPECT_TRUE(logs.Has({"currenthero", "17"}));
}

TEST(DataController, GoingAwayEmptiesItsHooks) {
    {
        // The harness ends with this block and takes the hub with it. The hooks are globals, so
        // one left set would call into a destroyed object.
        GameHarness h;
        MakeSaveHub(h);
        EXPECT_TRUE(ServiceHooks::DoAchievment);
        EXPECT_TRUE(HeroSelection::Current);
        EXPECT_TRUE(Utils::onCoinChanged);
    }
    EXPECT_EQ(DataController::instance, nullptr);
    EXPECT_FALSE(ServiceHooks::DoAchievment);
    EXPECT_FALSE(ServiceHooks::CheckWarningAchievement);
    EXPECT_FALSE(HeroSelection::Current);
    EXPECT_FALSE(Utils::onCoinChanged);
}

} // namespace
} // namespace kast
