/*
 * Drives one cell of the hero shop: it shows the hero's picture, name, lock and price, reacts to a
 * click, and marks the hero as owned. Ownership is read from and written to the hub's savehero
 * list, while hero details come from its catalogue, both by the cell's index. The shop supplies
 * the pictures and the two shared buttons that a click switches.
 */
#include "metagame/skin_shop_item.h"

#include "frontend/menu_controller.h"
#include "frontend/ui_refs.h"
#include "game/service_hooks.h"
#include "metagame/data_controller.h"
#include "metagame/skin_shop_manager.h"
#include "platform/core/scene_object.h"
#include "platform/ui/button.h"
#include "platform/ui/image.h"
#include "platform/ui/text.h"

namespace kast {

void SkinShopItem::Describe(Fields& f) {
    f("shopManager", shopManager);
    f("index", index);
    f("icon", icon);
    f("bouder", bouder);
    f("nameText", nameText);
    f("lockObj", lockObj);
    f("priceText", priceText);
}

SkinShopManager* SkinShopItem::Shop() const {
    if (MenuController* menu = MenuController::instance) {
        if (SkinShopManager* shop = menu->shopManager.Get()) {
            return shop; // the cells act on the menu's shop
        }
    }
    // The cell's own reference serves only when there is no menu or the menu has no shop set.
    return shopManager.Get();
}

bool SkinShopItem::Owned() const {
    DataController* hub = DataController::instance;
    // The checks run left to right, so the record is read only with a live hub and an index inside
    // the list; otherwise the hero counts as not owned.
    return hub != nullptr && index >= 0 && index < static_cast<int>(hub->savehero.size()) &&
           hub->savehero[static_cast<size_t>(index)].unlock;
}

namespace {
std::string Avatar(const SkinShopManager* shop, int index, bool owned) {
    if (shop == nullptr || index < 0 || index >= static_cast<int>(shop->spriteHero.size())) {
        return {};
    }
    const std::vector<std::string>& avatar = shop->spriteHero[static_cast<size_t>(index)].info.avatar;
    // Entry 0 is the locked picture and entry 1 the owned one. An owned hero with a single entry
    // gets an empty sprite name.
    const size_t pick = owned ? 1 : 0;
    return pick < avatar.size() ? avatar[pick] : std::string();
}
} // namespace

void SkinShopItem::DisplayBegin() {
    const bool owned = Owned();
    if (Image* picture = icon.Get()) {
        picture->sprite = Avatar(Shop(), index, owned);
    }
    const HeroData::Info* hero =
        DataController::instance != nullptr ? DataController::instance->heroData.At(index) : nullptr;
    ui::SetText(nameText, hero != nullptr ? hero->itemName : std::string());
    ui::Show(lockObj, !owned);
    // Without a catalogue entry the name is cleared but the price text stays as it was.
    if (hero != nullptr) {
        ui::SetText(priceText, hero->typeUnlock == TypeUnlock::COIN ? std::to_string(hero->price) : "DAY 7");
    }
}

void SkinShopItem::Click() {
    SkinShopManager* shop = Shop();
    DataController* hub = DataController::instance;
    const HeroData::Info* hero = hub != nullptr ? hub->heroData.At(index) : nullptr;
    if (shop == nullptr || hero == nullptr) {
        return;
    }
    // Only an owned hero becomes the selected one. Clicking a locked hero still previews its skin
    // below and offers one button: buying for a coin hero, the daily reward for the others.
    if (Owned()) {
        DataParam::currentHero = index; // plays the levels from now on
        ui::Show(shop->btnBuyNow, false);
        ui::Show(shop->btnDailyReward, false);
    } else {
        const bool coin = hero->typeUnlock == TypeUnlock::COIN;
        ui::Show(shop->btnBuyNow, coin);
        ui::Show(shop->btnDailyReward, !coin);
    }
    shop->currentClickHero = index;
    shop->DisplaySelect();
    shop->ChangeSkin(hero->nameSkin);
    if (MenuController* menu = MenuController::instance) {
        menu->SoundClickButton();
    }
}

// Neither checks the price nor requests a save; it updates the cell, the shop buttons and the
// hub's record.
void SkinShopItem::Unlock() {
    SkinShopManager* shop = Shop();
    if (Image* picture = icon.Get()) {
        // Passes true outright because the record is marked as owned only further down.
        picture->sprite = Avatar(shop, index, true);
    }
    if (shop != nullptr) {
        ui::Show(shop->btnBuyNow, false);
        ui::Show(shop->btnDailyReward, false);
    }
    DataController* hub = DataController::instance;
    if (hub != nullptr && index >= 0 && index < static_cast<int>(hub->savehero.size())) {
        hub->savehero[static_cast<size_t>(index)].unlock = true;
    }
    ui::Show(lockObj, false);
    const HeroData::Info* hero = hub != nullptr ? hub->heroData.At(index) : nullptr;
    // The hook may be unset. When it is set it runs after the record has changed, with an empty
    // name if the catalogue lacks the hero.
    if (ServiceHooks::EventUnlockHero) {
        ServiceHooks::EventUnlockHero(hero != nullptr ? hero->itemName : std::string());
    }
}

} // namespace kast
