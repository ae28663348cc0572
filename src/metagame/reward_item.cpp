#include "metagame/reward_item.h"

#include "frontend/ui_refs.h"
#include "game/utils.h"
#include "metagame/daily_gift_panel.h"
#include "platform/core/scene_object.h"
#include "platform/ui/button.h"
#include "platform/ui/image.h"

namespace kast {

void RewardItem::Describe(Fields& f) {
    f("_dailyGift", _dailyGift);
    f("sprSelected", sprSelected);
    f("sprHasClaim", sprHasClaim);
    f("sprDisable", sprDisable);
    f("gTick", gTick);
    f("imgPreview", imgPreview);
    f("dayIndex", dayIndex);
}

bool RewardItem::DisplayAgain() {
    const int d = dayIndex;
    const int c = Utils::curDailyGift;
    const bool t = Utils::cantakegiftdaily;
    const bool k = Utils::IsClaimReward();
    DailyGiftPanel* panel = _dailyGift.Get();
    Image* picture = imgPreview.Get();
    const auto setPicture = [picture](const std::string& sprite) {
        if (picture != nullptr) {
            picture->sprite = sprite;
        }
    };
    const auto setTick = [this](bool shown) { ui::Show(gTick, shown); };
    const auto hideButtons = [panel] {
        if (panel != nullptr) {
            ui::Show(panel->btnClaimX3, false);
            ui::Show(panel->btnClaim, false);
        }
    };

    if (d == c && !t && !k) { // claimable now
        setPicture(sprSelected);
        setTick(false);
        if (panel != nullptr) {
            panel->_dayIndex = d;
            ui::Show(panel->btnClaimX3, d != DailyGiftPanel::kDays);
            panel->MarkClaimable();
        }
        return true;
    }
    if (d == c && t) { // just claimed in this run: the next day waits for another date
        hideButtons();
    } else if (c == d + 1 && !t && k) { // claimed today, in an earlier run or as the day-7 gift
        setPicture(sprHasClaim);
        hideButtons();
    } else if (d < c) { // a past day
        setPicture(sprHasClaim);
        setTick(true);
    } else { // a day to come, or today's day once today's claim is made
        setPicture(sprDisable);
        setTick(false);
    }
    return false;
}

} // namespace kast
