#include "metagame/daily_gift_panel.h"

#include "characters/hero_data.h"
#include "frontend/menu_controller.h"
#include "frontend/ui_refs.h"
#include "frontend/vibration.h"
#include "game/service_hooks.h"
#include "game/utils.h"
#include "metagame/data_controller.h"
#include "metagame/reward_item.h"
#include "metagame/skin_shop_item.h"
#include "metagame/skin_shop_manager.h"
#include "platform/core/scene_object.h"
#include "platform/store/preferences.h"
#include "platform/ui/button.h"
#include "platform/ui/text.h"

namespace kast {

void DailyGiftPanel::Describe(Fields& f) {
    PopupPanel::Describe(f);
    f("btnClaimX3", btnClaimX3);
    f("btnClaim", btnClaim);
    f("_allRewardItems", _allRewardItems);
    f("coinText", coinText);
}

void DailyGiftPanel::OnEnable() {
    PopupPanel::OnEnable();
    ShowCoins();
    DisplayAgain();
}

void DailyGiftPanel::ShowCoins() {
    ui::SetText(coinText, std::to_string(Utils::currentCoin));
}

void DailyGiftPanel::DisplayAgain() {
    // The run's flag stops a second move of the calendar for one claim; once the date has moved
    // on past that claim it no longer applies, or a game left running overnight could never claim.
    if (Utils::cantakegiftdaily && !Utils::IsClaimReward()) {
        Utils::cantakegiftdaily = false;
    }
    m_claimable = false;
    for (const Ref<RewardItem>& cell : _allRewardItems) {
        if (RewardItem* item = cell.Get()) {
            item->DisplayAgain();
        }
    }
    if (m_claimable) {
        ui::Show(btnClaim, true);
    } else {
        ui::Show(btnClaim, false);
        ui::Show(btnClaimX3, false);
    }
}

void DailyGiftPanel::Commit(PreferenceBatch& batch) {
    if (DataController* hub = DataController::instance) {
        hub->SaveData(batch);
    } else {
        Preferences::Store().Commit(batch);
    }
}

void DailyGiftPanel::OnClaim() {
    if (Utils::IsClaimReward()) {
        DisplayAgain(); // this date has had its gift
        return;
    }
    PreferenceBatch batch;
    Utils::HasClaimReward(&batch);
    if (_dayIndex >= 1 && _dayIndex < kDays) {
        AddCoin(kCoinsPerDay * _dayIndex);
    } else if (_dayIndex == kDays) {
        TakeSpecialGift(batch);
    }
    Utils::SaveDailyGift(&batch);
    Commit(batch);
    DisplayAgain();
    Vibration::Reward();
}

void DailyGiftPanel::OnX3Claim() {
    TakeX2Gift(_dayIndex);
}

void DailyGiftPanel::TakeX2Gift(int index) {
    if (!ServiceHooks::ShowRewardedVideo) {
        return; // no ad service: no video, no reward
    }
    // The answer comes later; the panel may be closed by then, and still pays.
    Ref<DailyGiftPanel> self(this);
    ServiceHooks::ShowRewardedVideo([self, index](bool watched) {
        DailyGiftPanel* panel = self.Get();
        if (panel == nullptr) {
            return;
        }
        PreferenceBatch batch;
        if (watched && !Utils::IsClaimReward()) {
            Utils::HasClaimReward(&batch);
            if (index >= 1 && index < kDays) {
                panel->AddCoin(kCoinsPerDay * kVideoFactor * index);
            }
        }
        Utils::SaveDailyGift(&batch);
        Commit(batch);
        panel->DisplayAgain();
        if (ServiceHooks::EventReward) {
            ServiceHooks::EventReward("x2_dailygift");
        }
    });
}

void DailyGiftPanel::TakeSpecialGift(PreferenceBatch& batch) {
    if (!Utils::cantakegiftdaily && Utils::curDailyGift == kDays) {
        Utils::HasClaimReward(&batch);
        Utils::curDailyGift += 1; // 8 until the menu next loads the progress, which makes it 1
    }
    SkinShopItem* cell = nullptr;
    if (MenuController* menu = MenuController::instance) {
        if (SkinShopManager* shop = menu->shopManager.Get()) {
            const auto n = static_cast<size_t>(HeroData::kDailyGiftHero);
            cell = n < shop->skinShopItem.size() ? shop->skinShopItem[n].Get() : nullptr;
        }
    }
    if (cell != nullptr) {
        cell->Unlock();
    } else if (DataController* hub = DataController::instance;
               hub != nullptr && static_cast<size_t>(HeroData::kDailyGiftHero) < hub->savehero.size()) {
        hub->savehero[static_cast<size_t>(HeroData::kDailyGiftHero)].unlock = true;
    }
    Utils::SaveDailyGift(&batch);
    // The caller commits the batch and then refreshes the cells, which read the stored date.
}

void DailyGiftPanel::AddCoin(int coinAdd) {
    Utils::currentCoin += coinAdd;
    if (!Utils::cantakegiftdaily) {
        Utils::curDailyGift += 1;
        Utils::cantakegiftdaily = true;
    }
    ShowCoins();
}

void DailyGiftPanel::OnClosePanel() {
    ClosePopup();
    Utils::SaveDailyGift();
    if (MenuController* menu = MenuController::instance) {
        menu->CheckShowDailyGift();
    }
}

} // namespace kast
