/*
 * Plays the castle panel through whole builds. The buy button picks a piece and spins the
 * roulette; when that stops, the price is taken and the piece and level are saved; closing the
 * card starts the hammer, and only after it does the piece show and the panel accept another build
 * or a close. The tests compare the panel with the state behind it: the hub's pieces, the castle
 * level and the coins. Time moves only through h.Run, so each wait has to cover the animation it
 * stands for.
 */
#include "menu_rig.h"
#include "meta_rig.h"
#include "metagame/castle_panel.h"
#include "metagame/save_format.h"
#include "platform/anim/animation_player.h"
#include "platform/input/back_button.h"
#include "platform/ui/button.h"
#include "platform/ui/image.h"
#include "platform/ui/skeleton_graphic.h"
#include "platform/ui/text.h"

#include <gtest/gtest.h>
#include <numeric>

namespace kast {
namespace {

using testing::MenuRig;

// The menu's castle panel, built through its own buttons and animations.
class Castle : public ::testing::Test {
protected:
    // Opens the panel from the menu with `coins`, the pieces in `built` already standing and the
    // castle at `level`.
    void Open(int coins, std::vector<int> built = {}, int level = 0) {
        // With the default arguments neither castle key is written, so the panel opens as it would
        // for a player who has never built.
        if (!built.empty() || level != 0) {
            std::vector<SaveCastle> pieces(27);
            for (int i : built) {
                pieces[static_cast<size_t>(i)].unlock = true;
            }
            // The keys go in before rig.Open(), because the menu takes its pieces, level and coins
            // from the store as it loads.
            Preferences::SetString(DataParam::SAVECASTLE, save_format::Write(pieces));
            Preferences::SetInt(DataParam::CURRENTLEVELCASTLE, level);
        }
        Preferences::SetInt(DataParam::TOTALCOIN, coins);
        rig.Open();
        rig.menu().BtnShowCastle();
        h.Run(0.3f + 0.4f); // the menu's delay, then the panel's opening
        ASSERT_TRUE(panel().isOpen());
    }
    CastlePanel& panel() { return *rig.menu().PanelSwordShop->GetComponent<CastlePanel>(); }
    std::vector<SaveCastle>& pieces() { return rig.hub().saveCastle; }
    bool Shown(const Ref<SceneObject>& o) { return MenuRig::Shown(o); }
    template <class T> bool Shown(const Ref<T>& o) { return MenuRig::Shown(o); }
    // Counts the saved flags, not the visible pictures: a piece counts from the moment the
    // roulette stops, before the hammer has shown it.
    int Built() {
        int n = 0;
        for (const SaveCastle& p : pieces()) {
            n += p.unlock ? 1 : 0;
        }
        return n;
    }
    int LitPips() {
        int lit = 0;
        for (Transform* pip : panel().gPips->transform.children()) {
            lit += pip->gameObject().GetComponent<Image>()->color == panel().pipLit ? 1 : 0;
        }
        return lit;
    }
    // Runs the roulette to its end (its clip raises the picture changes, then the reveal).
    void RunRoulette() { h.Run(2.0f); }
    // One whole build, through the buttons: find, the roulette, its close button, the hammer and
    // the dust of the new piece.
    void BuildOne() {
        rig.Click(panel().btnBuy);
        RunRoulette();
        rig.Click(panel().btnCloseAnimPanel);
        // The two extra seconds let the dust settle and hide, so the next build starts from a
        // quiet panel.
        h.Run(CastlePanel::kBuildSeconds + 2.0f);
    }

    MenuRig rig;
    GameHarness& h = rig.h;
};

TEST_F(Castle, TheFirstBuildRaisesTheGreatHallAndTakesItsPriceWhenTheRouletteStops) {
    testing::RecordingStore& store = testing::UseRecordingStore();
    // Exactly the first price, so the purchase must leave 0 coins.
    Open(200);
    CastlePanel& p = panel();
    ASSERT_EQ(p.castle.size(), 27u);
    ASSERT_EQ(p.prices.size(), 27u);
    EXPECT_EQ(p.priceText->text, "200");
    EXPECT_EQ(p.coinText->text, "200");
    EXPECT_EQ(p.txtProgress->text, "0/27");
    for (const Ref<Image>& piece : p.castle) {
        EXPECT_FALSE(Shown(piece));
    }
    // Drops the commits made while opening, leaving only those of the build.
    store.commits.clear();

    rig.Click(p.btnBuy);
    EXPECT_EQ(p.randomCastle, CastlePanel::kFirstPiece);
    EXPECT_TRUE(p.findout);
    EXPECT_FALSE(Shown(p.btnBuy));
    EXPECT_FALSE(Shown(p.btnClose));
    EXPECT_TRUE(Shown(p.AnimPanel));
    EXPECT_EQ(h.audio().CountPlayed("acClick"), 1);
    h.Run(1.0f);
    EXPECT_EQ(Utils::currentCoin, 200) << "the coins stay until the roulette stops";
    ASSERT_TRUE(Shown(p.gPips));
    EXPECT_GT(p.countChangeImg, 0);
    // With ten changes in all, four still to come means six pips lit.
    EXPECT_EQ(LitPips(), CastlePanel::kPictureChanges - p.countChangeImg) << "a pip lights with each change";
    // The piece was chosen at the click, but until the stop it is neither marked nor stored, just
    // as the coins are not yet taken. A game that ends mid-spin has lost and gained nothing.
    EXPECT_FALSE(pieces()[10].unlock);
    EXPECT_TRUE(store.commits.empty());
    p.CloseANimPanel(); // still spinning: nothing
    EXPECT_TRUE(Shown(p.AnimPanel));
    // Whether the key press is taken is left open here; this fails only when it is taken and the
    // panel has closed.
    EXPECT_FALSE(BackButton::Press() && !p.isOpen()) << "the back key does not close a panel mid-build";
    EXPECT_TRUE(p.isOpen());

    h.Run(1.0f); // the tenth change, then the stop
    EXPECT_EQ(p.countChangeImg, 0);
    EXPECT_EQ(h.audio().CountPlayed("castleTick"), 10);
    EXPECT_EQ(h.audio().CountPlayed("castleFound"), 1);
    EXPECT_EQ(Utils::currentCoin, 0);
    EXPECT_TRUE(pieces()[10].unlock);
    EXPECT_EQ(DataParam::currentLevelCastle, 1);
    // The level is the index into the price list: level 0 cost 200, level 1 costs 250.
    EXPECT_EQ(p.priceText->text, "250");
    EXPECT_EQ(p.coinText->text, "0");
    EXPECT_EQ(p.displayImg->sprite, p.castle[10]->sprite) << "the roulette stops on the piece it found";
    EXPECT_FLOAT_EQ(p.displayImg->transform().position().x, 0.0f);
    ASSERT_EQ(store.commits.size(), 1u) << "the piece, its price and the level land together";
    EXPECT_EQ(store.commits[0], testing::SevenKeys());
    EXPECT_EQ(Preferences::GetInt(DataParam::TOTALCOIN, -1), 0);
    EXPECT_EQ(Preferences::GetInt(DataParam::CURRENTLEVELCASTLE, -1), 1);
    EXPECT_TRUE(Shown(p.btnCloseAnimPanel));
    EXPECT_FALSE(Shown(p.gPips)) << "the button takes the pips' place";
    EXPECT_TRUE(Shown(p.effectTake));
    EXPECT_FALSE(Shown(p.castle[10])) << "the piece shows once the hammer is done";

    EXPECT_TRUE(BackButton::Press()); // the back key closes the roulette's card, as its button does
    EXPECT_FALSE(Shown(p.AnimPanel));
    ASSERT_TRUE(Shown(p.sk));
    EXPECT_EQ(p.sk->transform().position(), p.castle[10]->transform().position());
    h.Run(1.0f);
    EXPECT_TRUE(Shown(p.effectsmokebua)) << "the hammer's blow raises dust";
    // Only a lower bound, since the hammer is still at work at this moment.
    EXPECT_GE(h.audio().CountPlayed("castleStrike"), 1);
    p.CloseMe();
    EXPECT_TRUE(p.isOpen()) << "the panel stays while the hammer works";

    // Together with the second above, 3.1 seconds have passed since the card was closed, which is
    // past the end of the hammer's work.
    h.Run(2.1f);
    EXPECT_FALSE(Shown(p.sk));
    EXPECT_TRUE(Shown(p.castle[10]));
    EXPECT_TRUE(Shown(p.effectsmokehouse));
    EXPECT_EQ(p.effectsmokehouse->transform.position(), p.castle[10]->transform().position());
    EXPECT_TRUE(Shown(p.btnBuy));
    EXPECT_FALSE(p.btnBuy->GetComponent<Button>()->interactable) << "no coins for the next piece";
    // The missing amount is the price less the coins in hand: 250 - 0 = 250.
    EXPECT_EQ(p.txtHint->text, "Collect 250 more coins for the next piece");
    EXPECT_TRUE(Shown(p.btnClose));
    EXPECT_EQ(p.txtProgress->text, "1/27");
    h.Run(2.0f);
    EXPECT_FALSE(Shown(p.effectsmokehouse)) << "the dust settles and hides itself";

    rig.Click(p.btnBuy); // 0 coins: nothing
    EXPECT_FALSE(p.findout);
    // The same call that was refused during the hammer's work now closes the panel.
    p.CloseMe();
    h.Run(0.4f);
    EXPECT_FALSE(MenuRig::Shown(&p.gameObject()));
}

TEST_F(Castle, EachBuildTakesAPieceNotYetBuiltAndTheLevelStopsAtTheLastPrice) {
    // The level is set apart from the number of pieces, because a save can hold the two out of
    // step. In every case levelAfter is the smaller of level + 1 and 26, so 4 gives 5, while 26
    // and 40 both give 26.
    struct Case {
        const char* what;
        std::vector<int> built;
        int level;
        int levelAfter;
    };
    std::vector<int> allBut3;
    for (int i = 0; i < 27; ++i) {
        if (i != 3) {
            allBut3.push_back(i);
        }
    }
    // Drops the last entry of allBut3, piece 26, so that pieces 3 and 26 are the two left to find.
    const std::vector<int> first25(allBut3.begin(), allBut3.begin() + 25);
    // In the first case the level is 0 but piece 10, the usual first one, already stands: the
    // level alone must not make the panel pick it again.
    const Case cases[] = {
        {"a great hall saved at level 0", {10}, 0, 1}, {"the middle", {0, 5, 10, 20}, 4, 5},
        {"the next to last piece", first25, 25, 26},   {"the last piece", allBut3, 26, 26},
        {"a level behind the pieces", allBut3, 5, 6},  {"a saved level past the prices", {1, 2}, 40, 26},
    };
    Open(0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (size_t i = 0; i < 27; ++i) {
            // The menu is loaded once for all cases, so each case writes its state straight into
            // the live data instead of the store.
            pieces()[i].unlock =
                std::find(c.built.begin(), c.built.end(), static_cast<int>(i)) != c.built.end();
        }
        DataParam::currentLevelCastle = c.level;
        Utils::currentCoin = 10000;
        // Switching the panel off and on makes it take in the pieces, level and coins just set.
        panel().gameObject().SetActive(false);
        panel().gameObject().SetActive(true);
        h.Run(0.4f);
        // Read before the build, which raises the level and with it the price. A saved level of 40
        // is priced as level 26, the last entry.
        const int price = panel().Price();
        EXPECT_EQ(price, panel().prices[static_cast<size_t>(std::min(c.level, 26))]);
        BuildOne();
        EXPECT_EQ(Built(), static_cast<int>(c.built.size()) + 1);
        EXPECT_EQ(std::count(c.built.begin(), c.built.end(), panel().randomCastle), 0)
            << "piece " << panel().randomCastle << " was built already";
        EXPECT_EQ(Utils::currentCoin, 10000 - price);
        EXPECT_EQ(DataParam::currentLevelCastle, c.levelAfter);
        EXPECT_EQ(panel().priceText->text, std::to_string(panel().prices[static_cast<size_t>(c.levelAfter)]));
        // Completion follows the pieces and not the level: the case with a level behind its pieces
        // ends at level 6 and is complete all the same.
        const bool done = Built() == 27;
        EXPECT_EQ(Shown(panel().btnBuy), !done);
        EXPECT_EQ(Shown(panel().gComplete), done);
        EXPECT_TRUE(Shown(panel().btnClose));
    }
}

TEST_F(Castle, AFinishedCastleShowsItselfAndHasNothingLeftToFind) {
    std::vector<int> all(27);
    std::iota(all.begin(), all.end(), 0);
    // Coins are plentiful, so only the lack of pieces can stop a build.
    Open(50000, all, 26);
    CastlePanel& p = panel();
    for (const Ref<Image>& piece : p.castle) {
        EXPECT_TRUE(Shown(piece));
    }
    EXPECT_FALSE(Shown(p.btnBuy));
    EXPECT_FALSE(Shown(p.txtHint));
    EXPECT_TRUE(Shown(p.gComplete));
    EXPECT_EQ(p.txtProgress->text, "27/27");
    p.BtnFindObj(); // bound to return: nothing left to search for
    EXPECT_FALSE(p.findout);
    EXPECT_FALSE(Shown(p.AnimPanel));
    EXPECT_EQ(Utils::currentCoin, 50000);
    p.CloseMe();
    h.Run(0.4f);
    EXPECT_FALSE(MenuRig::Shown(&p.gameObject()));
}

TEST_F(Castle, TwentySevenBuildsRaiseTheWholeCastleForTheWholePriceList) {
    // The sum of all 27 prices. A single overcharge would leave too little for the last piece, and
    // an undercharge would leave coins over at the end.
    Open(55800);
    const int total = std::accumulate(panel().prices.begin(), panel().prices.end(), 0);
    EXPECT_EQ(total, 55800);
    for (size_t i = 1; i < panel().prices.size(); ++i) {
        EXPECT_GT(panel().prices[i], panel().prices[i - 1]) << "prices rise with the castle";
    }
    std::vector<int> order;
    for (int n = 0; n < 27; ++n) {
        // A copy, because pieces() refers to the live list, where the new piece is already marked
        // once BuildOne returns.
        const std::vector<SaveCastle> before = pieces();
        BuildOne();
        ASSERT_EQ(Built(), n + 1);
        EXPECT_FALSE(before[static_cast<size_t>(panel().randomCastle)].unlock);
        order.push_back(panel().randomCastle);
    }
    EXPECT_EQ(order.front(), CastlePanel::kFirstPiece);
    EXPECT_EQ(Utils::currentCoin, 0);
    // 27 builds end at level 26, not 27: the level stops at the last index of the price list.
    EXPECT_EQ(DataParam::currentLevelCastle, 26);
    EXPECT_TRUE(Shown(panel().gComplete));
    EXPECT_FALSE(Shown(panel().btnBuy));
}

} // namespace
} // namespace kast
