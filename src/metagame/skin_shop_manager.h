#pragma once

#include "frontend/popup_panel.h"
#include "platform/core/fields.h"

#include <string>
#include <vector>

namespace kast {

class Button;
class MenuController;
class SkeletonGraphic;
class SkinShopItem;
class Text;

// A hero's two cell pictures, by hero index: avatar[0] while locked, avatar[1] once owned.
struct SpriteHero {
    struct Info {
        std::vector<std::string> avatar; // sprite names

        void Describe(Fields& f) { f("avatar", avatar); }
    };
    Info info;

    void Describe(Fields& f) { f("info", info); }
};

// The hero shop of the menu: a cell per hero of the catalogue, a preview of the hero skeleton in
// the tapped hero's skin, the coin total, the tapped hero's price and the ways to get it (buy
// with coins, or the daily gift for the hero it gives). Tapping an owned hero selects it for the
// levels; buying does not select. A purchase is written at once, coins and hero together.
class SkinShopManager : public PopupPanel {
public:
    std::vector<SpriteHero> spriteHero; // one per hero index
    Ref<MenuController> menuController;
    Ref<SkeletonGraphic> saPlayer;               // the preview
    std::vector<Ref<SkinShopItem>> skinShopItem; // one cell per hero index
    Ref<Text> txtPrice;                          // the tapped hero's price
    Ref<Text> txtCurCoin;                        // the coin total
    Ref<Text> txtHeroName;                       // the tapped hero's name, under the preview
    Ref<Button> btnBuyNow;
    Ref<Button> btnDailyReward;
    int currentClickHero = 0;

    // Refreshes every cell, the frame and the price, and hides both unlock buttons.
    void DisplayBegin();
    // Builds the preview skeleton afresh from its data.
    void Init();
    // The frame on the selected hero's cell; the price of the tapped hero.
    void DisplaySelect();
    // Dresses the preview in a combined skin "new-skin" holding the named skin.
    void ChangeSkin(const std::string& skinName);
    // Buys the tapped hero with coins, or leads to the daily gift for a gift hero.
    void BtnUnlock();
    void OnHideShop();
    // The buy button looks pressable only while the coins reach the tapped hero's price.
    void RefreshBuyButton();

    void Describe(Fields& f) override;
    template <class M> static void DescribeMethods(M& m) {
        m("BtnUnlock", &SkinShopManager::BtnUnlock);
        m("OnHideShop", &SkinShopManager::OnHideShop);
    }
    void OnEnable() override;

protected:
    void OnBack() override { OnHideShop(); }
};

} // namespace kast
