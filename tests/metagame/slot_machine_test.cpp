/*
 * Drives the slot machine's scene as a player would and checks what it shows, plays and stores.
 * Enter goes through the menu to the scene, after which the tests either spin for real or place
 * reel results by hand through Stop. Three places hold state that has to agree: the machine's own
 * Spins_value, the stored spin count that the run's timer also adds to, and the coins in
 * Utils::currentCoin. A spin is taken off the shown count at once but reaches the store only when
 * the reels have stopped, so several checks compare the two at different moments.
 */
#include "menu_rig.h"
#include "meta_rig.h"
#include "metagame/slot_manager.h"
#include "metagame/time_manager.h"
#include "platform/anim/animation_player.h"
#include "platform/core/random.h"
#include "platform/ui/image.h"
#include "platform/ui/text.h"

#include <gtest/gtest.h>

namespace kast {
namespace {

using testing::MenuRig;
using Symbol = SlotManager::Symbol;

// The words end up in PayLine's text and in the trace of the pay table, so the expected strings in
// the tests depend on them. A Symbol without a case here would come out as "-", the same as NONE.
const char* Name(Symbol s) {
    switch (s) {
    case Symbol::SACK:
        return "sack";
    case Symbol::SPINS:
        return "spins";
    case Symbol::SHIELD:
        return "shield";
    case Symbol::ATTACK:
        return "attack";
    case Symbol::COIN:
        return "coin";
    case Symbol::STEAL:
        return "steal";
    case Symbol::NONE:
        break;
    }
    return "-";
}

// The slot machine entered from the menu, as a player gets there: the run's spin timer was made
// by the menu, and the machine's scene has its own idle copies of the services.
class SlotMachine : public ::testing::Test {
protected:
    // Opens the menu only when none exists, so a test can call it again after going back to the
    // menu. The ASSERTs leave this helper, not the calling test.
    void Enter() {
        if (MenuController::instance == nullptr) {
            rig.Open();
        }
        rig.Click("BtnSlot");
        h.Frames(2);
        ASSERT_EQ(h.world().activeScene(), "CoinMaster");
        ASSERT_NE(SlotManager::Instance, nullptr);
    }
    // Looked up on each call because tests load the scene again and so get another machine. It
    // must not be called once the player is back in the menu, where Instance is null.
    SlotManager& slot() { return *SlotManager::Instance; }
    // The fallback of -1 tells a missing key from a stored count of 0.
    static float Stored() { return Preferences::GetFloat(timeManager::VALUE_SPIN, -1.0f); }
    // What each reel shows on the pay line, read from where its strips stand.
    std::string PayLine() {
        std::string out;
        for (size_t r = 0; r < 3; ++r) {
            Symbol shown = Symbol::NONE;
            // Each reel is made of two strips, and either may be the one standing at the pay line.
            // If both qualified, Column2 would win, as it is read last.
            for (const Ref<SceneObject>* strip : {&slot().Column[r], &slot().Column2[r]}) {
                const float y = (*strip)->transform.localPosition().y;
                // Both limits are exclusive. A strip outside them, or one that stands on no
                // symbol, leaves the reel at NONE, which prints as "-".
                if (y > SlotManager::kStopLow && y < SlotManager::kStopHigh &&
                    SlotManager::SymbolAt(y) != Symbol::NONE) {
                    shown = SlotManager::SymbolAt(y);
                }
            }
            out += std::string(r > 0 ? " " : "") + Name(shown);
        }
        return out;
    }
    // Sets the reels' counts as if they had stopped on `symbols` and lets the machine pay.
    void Stop(std::initializer_list<Symbol> symbols) {
        for (Symbol s : symbols) {
            // A symbol without a counter gives null and is skipped. Passing two symbols stands for
            // a third reel that stopped on nothing.
            if (int* counter = slot().CounterOf(s)) {
                ++*counter;
            }
        }
        slot().whatIsWin();
    }

    MenuRig rig;
    // Refers into rig, so rig has to be declared first: members are built in the order they are
    // declared.
    GameHarness& h = rig.h;
};

TEST_F(SlotMachine, AFreshPlayerStartsWithTenSpinsAndTheCountdownRunsFromTheFirstLook) {
    Enter();
    EXPECT_EQ(slot().Spins_value, 10.0f);
    EXPECT_EQ(slot().SpinsValueText->text, "10/50");
    EXPECT_FLOAT_EQ(slot().SpinsBG->fillAmount, 0.2f);
    EXPECT_EQ(Stored(), 10.0f);
    EXPECT_EQ(slot().CashText->text, "0");
    EXPECT_EQ(slot().yourwin->text, "Your win: 0");
    EXPECT_EQ(h.audio().CountPlayed("acGamePlayMusic"), 1);
    h.Frames(1);
    EXPECT_EQ(slot().Timer->text, "5 spins in: 29:59");
    EXPECT_FALSE(MenuRig::Shown(slot().textAd));
    h.Run(1.05f);
    // Advance moves the clock, while the short runs around it give the countdown a second of play
    // to take a step in. One minute takes 29:59 to 28:59.
    h.clock().Advance(TimeSpan(0, 1, 0));
    h.Run(1.05f);
    EXPECT_EQ(slot().Timer->text, "5 spins in: 28:59") << "the timer found no start, and started a period";

    // 50 is the full count, so the reloaded machine has nothing to count down to and shows the
    // greeting instead.
    Preferences::SetFloat(timeManager::VALUE_SPIN, 50.0f);
    ASSERT_TRUE(h.LoadScene("CoinMaster"));
    h.Frames(2);
    EXPECT_EQ(slot().Timer->text, "Good luck!");
}

TEST_F(SlotMachine, TheReelsPayByTheTable) {
    struct Case {
        std::initializer_list<Symbol> stops;
        float spinsBefore;
        int coins;
        float spinsAfter;
        std::vector<std::string> sounds; // besides the reels' own
    };
    using S = Symbol;
    // Two of a kind pay 300 and a single sack, coin or attack 50, so sack sack coin makes 350. A
    // single spins symbol adds one spin and no sound, three add spins up to the cap of 50, and
    // shields pay nothing.
    const Case cases[] = {
        {{S::SACK, S::SACK, S::COIN}, 20, 350, 20, {"win", "miniwin"}},
        {{S::COIN, S::COIN, S::COIN}, 20, 1000, 20, {"bigwin"}},
        {{S::ATTACK, S::SACK, S::COIN}, 20, 150, 20, {"miniwin", "miniwin", "miniwin"}},
        {{S::SPINS, S::SPINS, S::SPINS}, 49, 0, 50, {"spinwin"}},
        {{S::SPINS, S::ATTACK, S::ATTACK}, 20, 300, 21, {"win"}},
        {{S::SHIELD, S::SHIELD, S::SHIELD}, 20, 0, 20, {}},
        {{S::SHIELD, S::COIN}, 20, 50, 20, {"miniwin"}}, // a reel that stopped on nothing
    };
    Enter();
    for (const Case& c : cases) {
        std::string what;
        for (S s : c.stops) {
            what += std::string(Name(s)) + " ";
        }
        SCOPED_TRACE(what);
        Utils::currentCoin = 1000;
        // A new load for each row keeps the win text and counters of the row before out of this
        // one.
        ASSERT_TRUE(h.LoadScene("CoinMaster"));
        h.Frames(1);
        slot().Spins_value = c.spinsBefore;
        // The list of played sounds grows over the whole test, so the row's own sounds are the
        // ones after this position.
        const size_t played = h.audio().Played().size();
        Stop(c.stops);
        EXPECT_EQ(slot().yourwin->text, "Your win: " + std::to_string(c.coins));
        EXPECT_EQ(Utils::currentCoin, 1000 + c.coins);
        EXPECT_EQ(slot().CashText->text, std::to_string(1000 + c.coins));
        EXPECT_EQ(slot().Spins_value, c.spinsAfter);
        EXPECT_EQ(Stored(), c.spinsAfter);
        const std::vector<std::string> all = h.audio().Played();
        const std::vector<std::string> sounds(all.begin() + static_cast<std::ptrdiff_t>(played), all.end());
        EXPECT_EQ(sounds, c.sounds);
        EXPECT_TRUE(slot().SpinBtn->interactable);
        // The counters must be back at zero after paying, or the next spin would count this one's
        // symbols too.
        EXPECT_EQ(slot().sack + slot().coin + slot().attack + slot().spins + slot().shield + slot().steal, 0);
    }
}

TEST_F(SlotMachine, ASeededSpinStopsOnKnownSymbolsAndPaysThemWithItsPriceInOneCommit) {
    Enter();
    testing::RecordingStore& store = testing::UseRecordingStore();
    Preferences::SetFloat(timeManager::VALUE_SPIN, 10.0f);
    Utils::currentCoin = 200;
    ASSERT_TRUE(h.LoadScene("CoinMaster"));
    h.Frames(1);
    EXPECT_EQ(PayLine(), "sack spins attack");
    h.Run(1.05f);
    EXPECT_TRUE(timeManager::Instance->counting())
        << "forty spins short, the countdown runs from the first look";
    // Dropped so that the commits counted below come from the spin alone.
    store.commits.clear();

    // The expected reels belong to this seed and to the order in which the machine draws its
    // random numbers. A change to those draws changes the symbols and the sums below.
    Random::InitState(15);
    slot().StartMachine();
    EXPECT_TRUE(slot().spinning());
    EXPECT_FALSE(slot().SpinBtn->interactable);
    EXPECT_EQ(slot().SpinsValueText->text, "9/50");
    EXPECT_EQ(slot().spinbtnanimator->currentClip(), "spinAnim");
    slot().StartMachine(); // the button is down: a second press spends nothing
    EXPECT_EQ(slot().Spins_value, 9.0f);
    slot().BackToMenu(); // the reels finish first
    h.Run(1.4f);
    EXPECT_EQ(Stored(), 10.0f) << "nothing is paid for while the reels run";
    EXPECT_TRUE(store.commits.empty());
    EXPECT_TRUE(h.world().activeScene() == "CoinMaster");
    h.Run(1.6f);

    ASSERT_FALSE(slot().spinning());
    EXPECT_EQ(PayLine(), "sack attack attack");
    EXPECT_EQ(slot().yourwin->text, "Your win: 350"); // 50 for the sack, 300 for two attacks
    EXPECT_EQ(h.audio().CountPlayed("miniwin"), 1);
    EXPECT_EQ(h.audio().CountPlayed("win"), 1);
    // 200 coins before the spin and 350 won.
    EXPECT_EQ(Utils::currentCoin, 550);
    EXPECT_EQ(Stored(), 9.0f);
    EXPECT_EQ(h.audio().CountPlayed("slotStop1") + h.audio().CountPlayed("slotStop2"), 3);
    EXPECT_EQ(slot().spinbtnanimator->currentClip(), "unpressed");
    ASSERT_EQ(store.commits.size(), 1u);
    // The spin's price comes first, then the seven keys that hold the winnings. One commit for
    // both means the store cannot end up with the price taken and the win lost, or the reverse.
    std::vector<std::string> keys = {timeManager::VALUE_SPIN};
    keys.insert(keys.end(), testing::SevenKeys().begin(), testing::SevenKeys().end());
    EXPECT_EQ(store.commits[0], keys);
    EXPECT_EQ(Preferences::GetInt("totalcoin", 0), 550);
    EXPECT_TRUE(timeManager::Instance->counting()) << "the spin started the refill countdown";
}

TEST_F(SlotMachine, ARefillWhileTheMachineIsOpenShowsAndStays) {
    Enter();
    slot().Spins_value = 20.0f;
    slot().refreshSpins();
    timeManager::Instance->StartMainTimer(); // a period under way
    slot().StartMachine();
    h.clock().Advance(TimeSpan(0, 30, 0));
    h.Run(1.05f); // the refill comes while the reels still run
    ASSERT_TRUE(slot().spinning());
    // The machine went from 20 to 19 on the press and the refill adds 5. The store still had 20,
    // so it holds 25 until the spin is paid.
    EXPECT_EQ(slot().SpinsValueText->text, "24/50");
    EXPECT_EQ(Stored(), 25.0f) << "the spin under way is not paid for yet";
    h.Run(1.5f);
    ASSERT_FALSE(slot().spinning());
    // At least 24, not exactly: this spin is not seeded and may itself win spins. The store must
    // match whatever came out.
    EXPECT_GE(slot().Spins_value, 24.0f);
    EXPECT_EQ(Stored(), slot().Spins_value);
    const float after = slot().Spins_value;

    slot().BackToMenu();
    h.Frames(2);
    EXPECT_EQ(h.world().activeScene(), "MainMenu");
    EXPECT_EQ(Preferences::GetInt(Utils::SHOW_SPLASH, -1), 0) << "the menu read it and set it back";
    EXPECT_FALSE(MenuRig::Shown(rig.menu().SplashScreen));
    Enter();
    EXPECT_EQ(slot().Spins_value, after);
}

TEST_F(SlotMachine, AVideoWatchedToTheEndAddsFiveSpinsUpToFifty) {
    Enter();
    slot().Spins_value = 0.0f;
    slot().refreshSpins();
    h.Frames(1);
    EXPECT_TRUE(MenuRig::Shown(slot().textAd));
    slot().StartMachine(); // no spin left: nothing happens
    EXPECT_FALSE(slot().spinning());

    rig.Click("BtnVideo");
    rig.AnswerVideo(true);
    // Closing the video after the reward must not pay again, so the count stays at 5.
    rig.AnswerVideo(false); // the video closes
    EXPECT_EQ(slot().Spins_value, 5.0f);
    EXPECT_EQ(Stored(), 5.0f);
    h.Frames(1);
    EXPECT_FALSE(MenuRig::Shown(slot().textAd));

    // 48 and 5 would make 53, and the cap brings it to 50.
    slot().Spins_value = 48.0f;
    slot().ExtraSpins();
    rig.AnswerVideo(true);
    EXPECT_EQ(slot().SpinsValueText->text, "50/50");

    // A video answered after the player left the machine still pays, into the store.
    slot().Spins_value = 30.0f;
    // Puts the 30 into the store. Once the machine is gone, the reward is added to the stored
    // count, giving 35.
    slot().refreshSpins();
    slot().ExtraSpins();
    slot().BackToMenu();
    h.Frames(2);
    ASSERT_EQ(SlotManager::Instance, nullptr);
    rig.AnswerVideo(true);
    EXPECT_EQ(Stored(), 35.0f);
}

} // namespace
} // namespace kast
