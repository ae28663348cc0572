/*
 * Drives the hero shop popup: it refreshes the cells, dresses the preview skeleton and sells
 * heroes for coins. Two indices run through it: currentClickHero is the hero being looked at,
 * whose price and name are shown, while DataParam::currentHero is the one in use, whose cell gets
 * the frame. The same index addresses the catalogue and skinShopItem, so both must keep one order.
 * A purchase changes the hero and Utils::currentCoin in memory first and then saves.
 */
#include "metagame/skin_shop_manager.h"

#include "frontend/menu_controller.h"
#include "frontend/ui_refs.h"
#include "game/utils.h"
#include "metagame/data_controller.h"
#include "metagame/skin_shop_item.h"
#include "platform/anim/skin.h"
#include "platform/core/log.h"
#include "platform/core/scene_object.h"
#include "platform/ui/button.h"
#include "platform/ui/image.h"
#include "platform/ui/skeleton_graphic.h"
#include "platform/ui/text.h"

namespace kast {

namespace {
// Null stands for no hero, as when no data controller exists; callers then show price 0 and an
// empty name, disable the buy button or drop the purchase.
const HeroData::Info* Hero(int index) {
    return DataController::instance != nullptr ? DataController::instance->heroData.At(index) : nullptr;
}
} // namespace

void SkinShopManager::Describe(Fields& f) {
    PopupPanel::Describe(f);
    f("spriteHero", spriteHero);
    f("menuController", menuController);
    f("saPlayer", saPlayer);
    f("skinShopItem", skinShopItem);
    f("txtPrice", txtPrice);
    f("txtCurCoin", txtCurCoin);
    f("txtHeroName", txtHeroName);
    f("btnBuyNow", btnBuyNow);
    f("btnDailyReward", btnDailyReward);
}

void SkinShopManager::OnEnable() {
    PopupPanel::OnEnable();
    // Read again whenever the popup is enabled, since coins can change elsewhere, as in the slot
    // machine.
    ui::SetText(txtCurCoin, std::to_string(Utils::currentCoin));
}

void SkinShopManager::DisplayBegin() {
    for (const Ref<SkinShopItem>& cell : skinShopItem) {
        if (SkinShopItem* c = cell.Get()) {
            c->DisplayBegin();
        }
    }
    DisplaySelect();
    ui::Show(btnBuyNow, false);
    ui::Show(btnDailyReward, false);
}

void SkinShopManager::Init() {
    if (SkeletonGraphic* preview = saPlayer.Get()) {
        preview->Initialize();
    }
}

void SkinShopManager::DisplaySelect() {
    for (size_t i = 0; i < skinShopItem.size(); ++i) {
        if (SkinShopItem* c = skinShopItem[i].Get()) {
            if (Image* frame = c->bouder.Get()) {
                frame->SetEnabled(static_cast<int>(i) == DataParam::currentHero);
            }
        }
    }
    const HeroData::Info* tapped = Hero(currentClickHero);
    ui::SetText(txtPrice, std::to_string(tapped != nullptr ? tapped->price : 0));
    ui::SetText(txtHeroName, tapped != nullptr ? tapped->itemName : std::string());
    RefreshBuyButton();
}

void SkinShopManager::RefreshBuyButton() {
    const HeroData::Info* tapped = Hero(currentClickHero);
    if (Button* buy = btnBuyNow.Get()) {
        // Exact money is enough: 500 coins enable the button for a price of 500.
        buy->SetInteractable(tapped != nullptr && Utils::currentCoin >= tapped->price);
    }
}

void SkinShopManager::ChangeSkin(const std::string& skinName) {
    SkeletonGraphic* preview = saPlayer.Get();
    if (preview == nullptr) {
        return;
    }
    Skeleton& sk = preview->skeleton();
    Skin dressed("new-skin");
    if (const Skin* part = sk.FindSkin(skinName)) {
        dressed.AddSkin(*part);
    } else {
        // The skin is still replaced after this warning, by a "new-skin" with no part added.
        log::Warning("hero shop: the skeleton ", preview->skeletonFile, " has no skin \"", skinName, "\"");
    }
    sk.SetSkin(dressed);
    // The reset comes before Apply: done after it, it would wipe what the current animation has
    // just set on the slots.
    sk.SetSlotsToSetupPose();
    preview->state().Apply(sk); // the change shows in this frame
}

void SkinShopManager::BtnUnlock() {
    const HeroData::Info* hero = Hero(currentClickHero);
    if (hero == nullptr) {
        return;
    }
    if (hero->typeUnlock != TypeUnlock::COIN) {
        gameObject().SetActive(false);
        if (MenuController* menu = menuController.Get()) {
            menu->ShowDailyReward();
        }
        return;
    }
    if (Utils::currentCoin < hero->price) {
        return; // not enough coins: nothing happens
    }
    // Checked before any coin is taken, so that nobody pays for a hero whose cell cannot unlock
    // it.
    if (currentClickHero < 0 || currentClickHero >= static_cast<int>(skinShopItem.size()) ||
        !skinShopItem[static_cast<size_t>(currentClickHero)]) {
        return;
    }
    // Both changes must precede SaveData. With 1200 coins and a price of 1000, the hero becomes
    // owned and 200 coins are left to save.
    skinShopItem[static_cast<size_t>(currentClickHero)]->Unlock();
    Utils::currentCoin -= hero->price;
    ui::SetText(txtCurCoin, std::to_string(Utils::currentCoin));
    if (DataController* hub = DataController::instance) {
        hub->SaveData(); // the hero and the coins paid for it, in one commit
    }
}

void SkinShopManager::OnHideShop() {
    ClosePopup();
}

} // namespace kast
