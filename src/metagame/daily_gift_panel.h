#pragma once

#include "frontend/popup_panel.h"
#include "platform/core/fields.h"

#include <vector>

namespace kast {

class Button;
class PreferenceBatch;
class RewardItem;
class Text;

// The seven-day gift calendar of the menu. Each day is claimed once, on a later calendar date
// than the day before it: days 1 to 6 pay coins (three times as many for a rewarded video), day 7
// gives the hero of the shop's cell 5, and then the calendar starts again at day 1.
//
// A claim writes the claim date, the calendar day and what it paid in one commit. Beyond the
// cells' own rules, the panel hides both claim buttons whenever no day is claimable, so that the
// date of a day-7 claim (when the restarted calendar has no claimable day) cannot pay a second
// gift, and no claim of any kind is paid on a date that already has one.
class DailyGiftPanel : public PopupPanel {
public:
    static constexpr int kDays = 7;
    static constexpr int kCoinsPerDay = 1000; // day d pays d times this
    static constexpr int kVideoFactor = 3;

    Ref<Button> btnClaimX3;
    Ref<Button> btnClaim;
    std::vector<Ref<RewardItem>> _allRewardItems; // days 1 to 7
    int _dayIndex = 1;                            // the day a claim pays; set by the claimable cell
    Ref<Text> coinText;

    void OnClaim();
    void OnX3Claim();
    // Asks for a rewarded video and pays three times day `index`'s coins when it was watched.
    void TakeX2Gift(int index);
    // The day-7 gift: the hero of the shop's cell 5.
    void TakeSpecialGift(PreferenceBatch& batch);
    // Pays coins and moves the calendar on (once per run).
    void AddCoin(int coinAdd);
    // Refreshes every cell, then the claim buttons.
    void DisplayAgain();
    void OnClosePanel();

    // A cell found itself claimable in this refresh.
    void MarkClaimable() { m_claimable = true; }

    void Describe(Fields& f) override;
    template <class M> static void DescribeMethods(M& m) {
        m("OnClaim", &DailyGiftPanel::OnClaim);
        m("OnX3Claim", &DailyGiftPanel::OnX3Claim);
        m("OnClosePanel", &DailyGiftPanel::OnClosePanel);
    }
    void OnEnable() override;

protected:
    void OnBack() override { OnClosePanel(); }

private:
    // Writes the day, the claim date (when set in `batch`) and the save hub's state together.
    static void Commit(PreferenceBatch& batch);
    void ShowCoins();

    bool m_claimable = false;
};

} // namespace kast
