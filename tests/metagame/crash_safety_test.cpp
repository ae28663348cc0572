#include "menu_rig.h"
#include "metagame/bouder_achievment.h"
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
        DataParam::SAVEHERO,   DataParam::SAVEACHIEVEMENT,    DataParam::CURRENTHERO,   DataParam::SAVECASTLE,
        DataParam::CURRENTLEVELCASTLE, DataParam::TOTALCOIN, DataParam::FIRSTTIME, Utils::KEY_CURRENT_DAILY_GIFT,
        Utils::KEY_DAILY_REWARD};
    return keys;
}

// The stored progress as text, key by key ("absent" for a key never written).
using State = std::map<std::string, std::string>;

State Read(PreferenceStore& store) {
    State s;
    for (const std::string& key : ProgressKeys()) {
        if (!store.HasKey(key)) {
            s[key] = "absent";
        } else if (key == DataParam::SAVEHERO || key == DataParam::SAVEACHIEVEMENT || key == DataParam::SAVECASTLE ||
                   key == Utils::KEY_DAILY_REWARD) {
            s[key] = store.GetString(key, "");
        } else {
            s[key] = std::to_string(store.GetInt(key, 0));
        }
    }
    return s;
}

void Write(PreferenceStore& store, const State& s) {
    for (const auto& [key, value] : s) {
        if (value == "absent") {
            continue;
        }
        if (key == DataParam::SAVEHERO || key == DataParam::SAVEACHIEVEMENT || key == DataParam::SAVECASTLE ||
            key == Utils::KEY_DAILY_REWARD) {
            store.SetString(key, value);
        } else {
            store.SetInt(key, std::stoi(value));
        }
    }
}

std::string Show(const State& s) {
    std::string out;
    for (const auto& [key, value] : s) {
        out += "  " + key + " = " + value + "\n";
    }
    return out;
}

// A player at the menu who earns and spends as fast as the game lets them: the day's gift, the
// rewards that wait, the cheapest hero they can pay for, and otherwise a won level (its payout
// and its achievement counts). Round r plays on the r-th day after the first, so a gift waits at
// the start of each round. Every change goes through the game's own handlers and save paths.
class Player {
public:
    // The menu, loaded from whatever store is in use now.
    Player(GameHarness& h, int round) : m_h(h) {
        h.clock().Set(DateTime(2026, 3, 14, 9, 30, 0).AddDays(round));
        Preferences::SetInt(Utils::SHOW_SPLASH, 1);
        m_loaded = h.LoadScene("MainMenu");
        h.Frames(1);
    }
    bool loaded() const { return m_loaded && MenuController::instance != nullptr; }

    // Makes `steps` changes, reporting each once it is stored.
    void Play(CrashReporter& reporter, int steps) {
        MenuController& menu = *MenuController::instance;
        DataController& hub = *DataController::instance;
        std::vector<BouderAchievment*> rows = m_h.world().FindObjectsOfType<BouderAchievment>(true);
        reporter.Ready();
        for (int step = 1; step <= steps; ++step) {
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
            } else if (cheapest >= 0 && Utils::currentCoin >= hub.heroData.infos[static_cast<size_t>(cheapest)].price) {
                menu.shopManager->skinShopItem[static_cast<size_t>(cheapest)]->Click();
                menu.shopManager->BtnUnlock();
            } else {
                // A won level, as the play controller pays and counts it.
                Utils::currentCoin += Utils::BASE_COIN;
                Utils::SaveCoin();
                hub.DoAchievment(0, 1);
                hub.DoAchievment(step % 3 == 0 ? 2 : 1, 1);
                hub.DoAchievment(4, step % 4);
            }
            m_h.Frames(1); // what was asked to be saved this frame is written at its end
            reporter.Step(step);
        }
    }

private:
    GameHarness& m_h;
    bool m_loaded = false;
};

// An in-memory store that notes the progress it holds after every write, single or batched, with
// the step that made it: a state no kill could have left is one that some write produced.
class WatchedStore final : public MemoryPreferenceStore {
public:
    int step = 0;                                    // the step being played; 0 before any
    std::vector<std::pair<int, State>> writes;       // after each write: its step and the state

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

// Records the state of the store after each step of a replay, and which step writes belong to.
class Recorder final : public CrashReporter {
public:
    Recorder(WatchedStore& store, std::vector<State>& states) : m_store(store), m_states(states) {}
    void Ready() override {
        m_states.push_back(Read(m_store));
        m_store.step = 1;
    }
    void Step(int n) override {
        m_states.push_back(Read(m_store));
        m_store.step = n + 1;
    }

private:
    WatchedStore& m_store;
    std::vector<State>& m_states;
};

TEST(CrashSafety, AKillAtAnyMomentLeavesTheOldProgressOrTheNewOne) {
    const std::string dir = ::testing::TempDir() + "kast_crash_" + std::to_string(getpid());
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    const std::string path = dir + "/prefs.db";

    CrashHarness harness(/*seed=*/13, /*maxKillMicros=*/3000);
    constexpr int kRounds = 200;
    int killedBetweenStoreAndReport = 0;
    int longest = 0;
    for (int round = 0; round < kRounds; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        State before;
        {
            SqlitePreferenceStore store(path);
            ASSERT_TRUE(store.IsPersistent());
            before = Read(store);
        }
        // The menu is loaded from the stored state before the fork: the child opens the file and
        // plays on, while this process keeps the menu as it was to replay the same steps.
        GameHarness h;
        auto watched = std::make_unique<WatchedStore>();
        WatchedStore& memory = *watched;
        Preferences::Use(std::move(watched));
        Write(memory, before);
        Player player(h, round);
        ASSERT_TRUE(player.loaded());
        CrashHarness::Round r = harness.Run([&](CrashReporter& reporter) {
            Preferences::Use(std::make_unique<SqlitePreferenceStore>(path));
            player.Play(reporter, 1 << 30);
        });
        ASSERT_TRUE(r.ready);
        ASSERT_FALSE(r.finished);

        // The same player, from the same state, in memory, one step further than was heard.
        std::vector<State> states;
        memory.writes.clear();
        Recorder recorder(memory, states);
        player.Play(recorder, r.lastStep + 1);
        ASSERT_EQ(static_cast<int>(states.size()), r.lastStep + 2);
        // Every write a step makes leaves the state of that step's end: a kill between two
        // writes of one step would leave something else.
        for (const auto& [step, state] : memory.writes) {
            ASSERT_EQ(state, states[static_cast<size_t>(step)]) << "step " << step << " writes in pieces:\n"
                                                                 << Show(state) << "before its end\n"
                                                                 << Show(states[static_cast<size_t>(step)]);
        }

        SqlitePreferenceStore store(path);
        ASSERT_TRUE(store.IsPersistent());
        ASSERT_TRUE(store.MovedAsidePath().empty()) << "the store must open whole after a kill";
        const State after = Read(store);
        const State& heard = states[static_cast<size_t>(r.lastStep)];
        const State& next = states[static_cast<size_t>(r.lastStep + 1)];
        if (after == next && after != heard) {
            ++killedBetweenStoreAndReport;
        } else {
            ASSERT_EQ(after, heard) << "after step " << r.lastStep << " the store holds\n"
                                    << Show(after) << "which is neither that step's state\n"
                                    << Show(heard) << "nor the next one's\n"
                                    << Show(next);
        }
        const std::string& coins = after.at(DataParam::TOTALCOIN);
        ASSERT_TRUE(coins == "absent" || std::stoi(coins) >= 0) << coins;
        longest = std::max(longest, r.lastStep);
    }
    // The rounds did earn and spend, and some kills fell between a store and its report.
    std::printf("crash safety: %d rounds, up to %d steps a round, %d kills between a store and its report\n",
                kRounds, longest, killedBetweenStoreAndReport);
    EXPECT_GT(longest, 3);
    SqlitePreferenceStore store(path);
    EXPECT_EQ(store.GetString(DataParam::SAVEHERO, "").substr(0, 33), R"([{"unlock":true},{"unlock":true},)")
        << "a hero was bought over the rounds";
    std::filesystem::remove_all(dir);
}

} // namespace
} // namespace kast
