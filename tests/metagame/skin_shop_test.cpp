/*
 * Plays the skin shop in the real menu scene: previewing, buying and selecting heroes, the way to
 * the daily gift, and the chosen skin in a level. A tap on a locked hero changes the preview and
 * the offered button, while a tap on an owned one selects it. Ownership lives in the hub's
 * savehero, the selection in DataParam::currentHero and the money in Utils::currentCoin, so tests
 * set these directly to reach a state, once the menu is open.
 */
#include "characters/hero_selection.h"
#include "characters/player_manager.h"
#include "game/game_manager.h"
#include "menu_rig.h"
#include "meta_rig.h"
#include "metagame/skin_shop_item.h"
#include "platform/render/skeleton_renderer.h"
#include "platform/ui/image.h"
#include "platform/ui/skeleton_graphic.h"
#include "platform/ui/text.h"

#include <gtest/gtest.h>

namespace kast {
namespace {

using testing::MenuRig;
using testing::WearsSkin;

class SkinShop : public ::testing::Test {
protected:
    // The coins are set after Open, because loading the menu reads the stored total over them, and
    // before the shop is shown.
    void OpenShop(int coins = 0) {
        rig.Open();
        Utils::currentCoin = coins;
        rig.menu().ShowSkinShop();
        h.Run(0.4f);
    }
    SkinShopItem& cell(int i) { return *rig.shop().skinShopItem[static_cast<size_t>(i)]; }
    // The cell's button sits on its parent object.
    Button* tap(int i) { return cell(i).transform().parent()->gameObject().GetComponent<Button>(); }
    bool preview(const std::string& skin) { return WearsSkin(rig.shop().saPlayer->skeleton(), skin); }

    MenuRig rig;
    // Refers into rig, so it must stay declared after it: members are initialised in order of
    // declaration.
    GameHarness& h = rig.h;
};

TEST_F(SkinShop, AFreshStartOwnsAndSelectsTheFirstHeroOnly) {
    OpenShop();
    SkinShopManager& shop = rig.shop();
    for (int i = 0; i < 6; ++i) {
        SCOPED_TRACE(i);
        // avatar[1] is the picture of an owned hero and avatar[0] that of a locked one.
        const std::vector<std::string>& avatar = shop.spriteHero[static_cast<size_t>(i)].info.avatar;
        EXPECT_EQ(cell(i).icon->sprite, avatar[i == 0 ? 1 : 0]);
        EXPECT_EQ(cell(i).lockObj->activeSelf(), i != 0);
        EXPECT_EQ(cell(i).bouder->enabled(), i == 0);
        EXPECT_EQ(cell(i).nameText->text, rig.hub().heroData.infos[static_cast<size_t>(i)].itemName);
    }
    EXPECT_FALSE(MenuRig::Shown(shop.btnBuyNow));
    EXPECT_FALSE(MenuRig::Shown(shop.btnDailyReward));
    EXPECT_TRUE(preview("knight"));
    EXPECT_EQ(cell(5).priceText->text, "DAY 7");
    EXPECT_EQ(cell(1).priceText->text, "500");
}

TEST_F(SkinShop, BuyingTakesTheCoinsAndTheHeroTogetherAndDoesNotSelect) {
    testing::RecordingStore& store = testing::UseRecordingStore();
    OpenShop(499);
    SkinShopManager& shop = rig.shop();
    // Hero 1 is locked, so this tap previews it and leaves the selection on hero 0.
    MenuRig::Click(tap(1));
    EXPECT_TRUE(preview("ninja"));
    EXPECT_EQ(shop.txtPrice->text, "500");
    EXPECT_TRUE(MenuRig::Shown(shop.btnBuyNow));
    EXPECT_FALSE(MenuRig::Shown(shop.btnDailyReward));
    EXPECT_TRUE(cell(0).bouder->enabled()) << "the frame stays on the selected hero";
    EXPECT_FALSE(shop.btnBuyNow->interactable) << "499 coins do not reach 500";
    // Called directly, past the disabled button: the method has to check the price itself.
    shop.BtnUnlock();
    EXPECT_EQ(Utils::currentCoin, 499);
    EXPECT_FALSE(rig.hub().savehero[1].unlock);

    Utils::currentCoin = 500;
    // The total was assigned by hand, so the button is told to compare it with the price again:
    // 500 now reaches 500.
    shop.RefreshBuyButton();
    store.commits.clear();
    MenuRig::Click(shop.btnBuyNow.Get());
    EXPECT_EQ(Utils::currentCoin, 0);
    EXPECT_TRUE(rig.hub().savehero[1].unlock);
    EXPECT_EQ(shop.txtCurCoin->text, "0");
    EXPECT_EQ(cell(1).icon->sprite, shop.spriteHero[1].info.avatar[1]);
    EXPECT_FALSE(cell(1).lockObj->activeSelf());
    EXPECT_FALSE(MenuRig::Shown(shop.btnBuyNow));
    EXPECT_EQ(DataParam::currentHero, 0);
    // One commit holds both the price paid and the hero, so a run that ends between two writes
    // cannot keep one without the other.
    ASSERT_EQ(store.commits.size(), 1u);
    // The default of -1 tells a stored 0 from a key that was not written.
    EXPECT_EQ(Preferences::GetInt("totalcoin", -1), 0);
    EXPECT_EQ(Preferences::GetString("savehero", "").substr(0, 33), R"([{"unlock":true},{"unlock":true},)");
    EXPECT_EQ(rig.Count("EventUnlockHero Ninja"), 1);

    // The same cell is owned now, so this second tap selects the hero and moves the frame.
    MenuRig::Click(tap(1));
    EXPECT_EQ(DataParam::currentHero, 1);
    EXPECT_TRUE(cell(1).bouder->enabled());
    EXPECT_FALSE(cell(0).bouder->enabled());
    EXPECT_EQ(HeroSelection::Get()->nameSkin, "ninja");
}

TEST_F(SkinShop, TheGiftHeroLeadsToTheDailyGift) {
    // Far more coins than the 500 of hero 1, so the missing buy button cannot be put down to a
    // lack of money.
    OpenShop(100000);
    SkinShopManager& shop = rig.shop();
    MenuRig::Click(tap(5));
    EXPECT_FALSE(MenuRig::Shown(shop.btnBuyNow));
    EXPECT_TRUE(MenuRig::Shown(shop.btnDailyReward));
    EXPECT_TRUE(preview("robot"));
    MenuRig::Click(shop.btnDailyReward.Get());
    EXPECT_FALSE(shop.gameObject().activeSelf());
    EXPECT_TRUE(rig.gift().isOpen());
    EXPECT_FALSE(rig.hub().savehero[5].unlock);
    EXPECT_EQ(Utils::currentCoin, 100000);
}

TEST_F(SkinShop, OpeningTheShopDressesThePreviewInTheSelectedHero) {
    rig.Open();
    rig.hub().savehero[2].unlock = true;
    DataParam::currentHero = 2;
    rig.menu().ShowSkinShop();
    // Hero 3 is locked, so the preview turns to wizard while the selection stays on 2. Reopening
    // must therefore bring back viking.
    MenuRig::Click(tap(3));
    EXPECT_TRUE(preview("wizard"));
    rig.shop().OnHideShop();
    h.Run(0.4f);
    rig.menu().ShowSkinShop();
    EXPECT_TRUE(preview("viking"));
}

TEST_F(SkinShop, TheSelectedHeroPlaysTheLevels) {
    rig.Open();
    rig.hub().savehero[4].unlock = true;
    // The selection reaches the level through this static and not through the shop, which is not
    // opened here.
    DataParam::currentHero = 4;
    ASSERT_TRUE(h.LoadScene("MainGame"));
    h.Frames(2);
    PlayerManager* hero = h.world().FindObjectOfType<PlayerManager>();
    ASSERT_NE(hero, nullptr);
    ASSERT_TRUE(hero->saPlayer);
    EXPECT_TRUE(WearsSkin(hero->saPlayer->skeleton(), "pirate"));
}

} // namespace
} // namespace kast
