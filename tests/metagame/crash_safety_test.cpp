#include "menu_rig.h"
#include "metagame/bouder_achievment.h"
#include "metagame/castle_panel.h"
#include "metagame/data_param.h"
#include "metagame/skin_shop_item.h"
#include "platform/store/memory_preference_store.h"
#include "platform/store/sqlite_preference_store.h"
#include "support/crash_harness.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <map>
#include <optional>
#include <unistd.h>

namespace kast {
namespace {

// Everything the player earns and spends lands in these keys.
const std::vector<std::string>& ProgressKeys() {
    static const std::vector<std::string> keys = {
        DataParam::SAVEHERO,   DataParam::SAVEACHIEVEMENT,    DataParam::CURRENTHERO,
        DataParam::SAVECASTLE, DataParam::CURRENTLEVELCASTLE, DataParam::TOTALCOIN,
        DataParam::FIRSTTIME,  Utils::KEY_CURRENT_DAILY_GIFT, Utils::KEY_DAILY_REWARD};
    return keys;
}

// The stored progress as text, key by key ("absent" for a key never written).
using State = std::map<std::string, std::string>;

State Read(PreferenceStore& store) {
    State s;
    for (const std::string& key : ProgressKeys()) {
        if (!store.HasKey(key)) {
            s[key] = "absent";
        } else if (key == DataParam::SAVEHERO || key == DataParam::SAVEACHIEVEMENT ||
                   key == DataParam::SAVECASTLE || key == Utils::KEY_DAILY_REWARD) {
            s[key] = store.GetString(key, "");
        } else {
            s[key] = std::to_string(store.GetInt(key, 0));
        }
    }
    return s;
}

std::string Show(const State& s) {
    std::string out;
    for (const auto& [key, value] : s) {
        out += "  " + key + " = " + value + "\n";
    }
    return out;
}

// A player at the menu who earns and spends as fast as the game lets them: the day's gift, the
// rewards that wait, the cheapest hero they can pay for, the next castle piece, and otherwise a won
// level (its payout and its achievement counts). Every change goes through the game's own handlers and save
// paths.
class Player {
public:
    // The menu, loaded from whatever store is in use now.
    explicit Player(GameHarness& h) : m_h(h) {
        Preferences::SetInt(Utils::SHOW_SPLASH, 1);
        m_loaded = h.LoadScene("MainMenu");
        h.Frames(1);
    }
    bool loaded() const { return m_loaded && MenuController::instance != nullptr; }

    // Makes `steps` more changes, reporting each (counted from 1 in this call) once it is stored.
    void Play(CrashReporter& reporter, int steps) {
        MenuController& menu = *MenuController::instance;
        DataController& hub = *DataController::instance;
        CastlePanel& castle = *menu.PanelSwordShop->GetComponent<CastlePanel>();
        std::vector<BouderAchievment*> rows = m_h.world().FindObjectsOfType<BouderAchievment>(true);
        reporter.Ready();
        for (int n = 1; n <= steps; ++n) {
            const int step = ++m_steps; // the player's own count, the same in a child and a replay
            int cheapest = -1;
            for (int i = 0; i < hub.heroData.Count(); ++i) {
                const HeroData::Info& hero = hub.heroData.infos[static_cast<size_t>(i)];
                if (!hub.savehero[static_cast<size_t>(i)].unlock && hero.typeUnlock == TypeUnlock::COIN &&
                    (cheapest < 0 || hero.price < hub.heroData.infos[static_cast<size_t>(cheapest)].price)) {
                    cheapest = i;
                }
            }
            BouderAchievment* waiting = nullptr;
            for (BouderAchievment* row : rows) {
                if (hub.saveDataAchievement[static_cast<size_t>(row->index)].pass) {
                    waiting = row;
                }
            }
            if (!Utils::IsClaimReward()) {
                menu.ShowDailyReward();
                menu._dailyGiftPanel->OnClaim();
            } else if (waiting != nullptr) {
                waiting->DisplayContent();
                waiting->BtnClaim();
            } else if (cheapest >= 0 &&
                       Utils::currentCoin >= hub.heroData.infos[static_cast<size_t>(cheapest)].price) {
                menu.shopManager->skinShopItem[static_cast<size_t>(cheapest)]->Click();
                menu.shopManager->BtnUnlock();
            } else if (castle.PiecesLeft() > 0 && !castle.building() &&
                       !testing::MenuRig::Shown(castle.effectsmokehouse) &&
                       Utils::currentCoin >= castle.Price()) {
                // A castle piece, its roulette run through at once; the hammer works on meanwhile.
                castle.gameObject().SetActive(true);
                castle.BtnFindObj();
                for (int i = 0; i < CastlePanel::kPictureChanges; ++i) {
                    castle.EventChangeImg();
                }
                castle.EventDisableAnim();
                castle.CloseANimPanel();
            } else {
                // A won level, as the play controller pays and counts it.
                Utils::currentCoin += Utils::BASE_COIN;
                Utils::SaveCoin();
                hub.DoAchievment(0, 1);
                hub.DoAchievment(step % 3 == 0 ? 2 : 1, 1);
                hub.DoAchievment(4, step % 4);
            }
            m_h.Frames(1); // what was asked to be saved this frame is written at its end
            reporter.Step(n);
        }
    }

private:
    GameHarness& m_h;
    bool m_loaded = false;
    int m_steps = 0;
};

// An in-memory store that notes the progress it holds after every write, single or batched, with
// the step that made it: a state no kill could have left is one that some write produced.
class WatchedStore final : public MemoryPreferenceStore {
public:
    int step = 0;                              // the step being played
    std::vector<std::pair<int, State>> writes; // after each write: its step and the state

protected:
    void Write(std::string_view key, const Value& value) override {
        MemoryPreferenceStore::Write(key, value);
        if (!m_inBatch) {
            Note();
        }
    }
    bool WriteAll(const std::vector<Entry>& entries) override {
        m_inBatch = true;
        const bool ok = MemoryPreferenceStore::WriteAll(entries);
        m_inBatch = false;
        Note();
        return ok;
    }

private:
    // Reads through the backend hooks: the store's lock is held while it writes.
    void Note() {
        State s;
        for (const std::string& key : ProgressKeys()) {
            const std::optional<Value> v = Read(key);
            if (!v) {
                s[key] = "absent";
            } else if (const int* i = std::get_if<int>(&*v)) {
                s[key] = std::to_string(*i);
            } else if (const std::string* text = std::get_if<std::string>(&*v)) {
                s[key] = *text;
            }
        }
        writes.emplace_back(step, std::move(s));
    }
    bool m_inBatch = false;
};

// Keeps the state after each step of a replay: states[0] as it starts, states[n] after step n.
class Recorder final : public CrashReporter {
public:
    Recorder(WatchedStore& store, std::vector<State>& states) : m_store(store), m_states(states) {}
    void Ready() override {
        if (m_states.empty()) {
            m_states.push_back(Read(m_store));
        }
        m_store.step = static_cast<int>(m_states.size());
    }
    void Step(int) override {
        m_states.push_back(Read(m_store));
        m_store.step = static_cast<int>(m_states.size());
    }

private:
    WatchedStore& m_store;
    std::vector<State>& m_states;
};

// One menu plays in this process, its store in memory and in step with the file. Each round a
// child is forked from it and plays on into the file until it is killed; then this process
// replays as many steps as the child reported (and one more when the file holds it) and compares.
TEST(CrashSafety, AKillAtAnyMomentLeavesTheOldProgressOrTheNewOne) {
    // In memory where the system has such a folder: a kill, unlike a power cut, loses nothing the
    // system holds, and the test need not wait for the disk.
    const std::string base = std::filesystem::is_directory("/dev/shm") ? "/dev/shm/" : ::testing::TempDir();
    const std::string dir = base + "kast_crash_" + std::to_string(getpid());
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    const std::string path = dir + "/prefs.db";

    GameHarness h;
    auto watched = std::make_unique<WatchedStore>();
    WatchedStore& memory = *watched;
    Preferences::Use(std::move(watched));
    Player player(h);
    ASSERT_TRUE(player.loaded());

    // Kills come within a window long enough for some dozens of steps, however fast this build runs.
    int window = 3000; // microseconds
    CrashHarness harness(/*seed=*/13);
#if defined(__SANITIZE_ADDRESS__)
    // Forking a process under AddressSanitizer costs a tenth of a second: the sanitizer pass checks
    // the same paths for memory faults in fewer rounds; the normal build kills 200 times.
    constexpr int kRounds = 20;
#else
    constexpr int kRounds = 200;
#endif
    int killedBetweenStoreAndReport = 0;
    int steps = 0;
    for (int round = 0; round < kRounds; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        h.clock().Advance(TimeSpan::FromDays(1)); // a gift waits at the start of every round
        CrashHarness::Round r = harness.Run(window, [&](CrashReporter& reporter) {
            Preferences::Use(std::make_unique<SqlitePreferenceStore>(path));
            player.Play(reporter, 1 << 30);
        });
        ASSERT_TRUE(r.ready);
        ASSERT_FALSE(r.finished);

        std::vector<State> states;
        memory.writes.clear();
        Recorder recorder(memory, states);
        player.Play(recorder, r.lastStep);
        State after;
        {
            SqlitePreferenceStore file(path);
            ASSERT_TRUE(file.IsPersistent());
            ASSERT_TRUE(file.MovedAsidePath().empty()) << "the store must open whole after a kill";
            after = Read(file);
        }
        if (after != states.back()) {
            // The kill fell between storing a step and reporting it: the file holds the next one.
            player.Play(recorder, 1);
            ++killedBetweenStoreAndReport;
            ASSERT_EQ(after, states.back()) << "after step " << r.lastStep << " the file holds\n"
                                            << Show(after) << "which is neither that step's state\n"
                                            << Show(states[states.size() - 2]) << "nor the next one's\n"
                                            << Show(states.back());
        }
        // Every write a step makes leaves the state of that step's end: a kill between two
        // writes of one step would leave something else.
        for (const auto& [step, state] : memory.writes) {
            ASSERT_EQ(state, states[static_cast<size_t>(step)]) << "step " << step << " writes in pieces:\n"
                                                                << Show(state) << "before its end\n"
                                                                << Show(states[static_cast<size_t>(step)]);
        }
        const std::string& coins = after.at(DataParam::TOTALCOIN);
        ASSERT_TRUE(coins == "absent" || std::stoi(coins) >= 0) << coins;
        steps += r.lastStep;
        if (round < 20 && steps < 5 * (round + 1)) {
            window *= 2; // a slow build (sanitizers): give the child time to work
        }
    }
    std::printf("crash safety: %d rounds, %d steps in all, %d kills between a store and its report, "
                "kills within %d us\n",
                kRounds, steps, killedBetweenStoreAndReport, window);
    EXPECT_GT(steps, 4 * kRounds);
    if (kRounds >= 100) {
        EXPECT_GT(killedBetweenStoreAndReport, 0);
    }
    EXPECT_TRUE(DataController::instance->savehero[1].unlock) << "a hero was bought over the rounds";
    EXPECT_GT(DataParam::currentLevelCastle, 1) << "castle pieces were built over the rounds";
    std::filesystem::remove_all(dir);
}

} // namespace
} // namespace kast
