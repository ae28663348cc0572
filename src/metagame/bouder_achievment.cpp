/*
 * Draws one achievement row from its saved progress and catalogue entry, and pays its reward. Both
 * paths start with Lookup, so a row with a bad index or no data hub leaves the screen and the save
 * alone. A claim changes the coins and the saved record first, then redraws the row from that
 * record and saves.
 */
#include "metagame/bouder_achievment.h"

#include "frontend/menu_controller.h"
#include "frontend/ui_refs.h"
#include "game/utils.h"
#include "metagame/achievment_panel.h"
#include "metagame/data_controller.h"
#include "platform/core/scene_object.h"
#include "platform/ui/image.h"
#include "platform/ui/text.h"

namespace kast {

void BouderAchievment::Describe(Fields& f) {
    f("index", index);
    f("nameQuestText", nameQuestText);
    f("desQuestText", desQuestText);
    f("rewardText", rewardText);
    f("processText", processText);
    f("fillImg", fillImg);
    f("lockClaim", lockClaim);
}

namespace {
// The row's saved progress and catalogue entry, or false when either is missing.
bool Lookup(int index, SaveDataAchievement*& r, const DataAchievement::Info*& a) {
    DataController* hub = DataController::instance;
    // The saved list and the catalogue are bounded separately, since the same index is used in
    // both.
    if (hub == nullptr || index < 0 || index >= static_cast<int>(hub->saveDataAchievement.size()) ||
        index >= hub->dataAchievement.Count()) {
        return false;
    }
    r = &hub->saveDataAchievement[static_cast<size_t>(index)];
    a = &hub->dataAchievement.infos[static_cast<size_t>(index)];
    return true;
}
} // namespace

void BouderAchievment::DisplayContent() {
    SaveDataAchievement* r = nullptr;
    const DataAchievement::Info* a = nullptr;
    if (!Lookup(index, r, a)) {
        return;
    }
    // The saved stage grows by one with each claim and has no cap there, so it is clamped before
    // it picks a stage.
    currentLevel = a->ClampStage(r->currentLevel);
    const DataAchievement::Content& s = a->Stage(currentLevel);
    ui::SetText(nameQuestText, a->name + " " + std::to_string(currentLevel + 1));
    ui::SetText(desQuestText, a->Description(currentLevel));
    ui::SetText(rewardText, std::to_string(s.numberReward));
    ui::SetText(processText, std::to_string(r->currentNumber) + "/" + std::to_string(s.numberRequire));
    if (Image* bar = fillImg.Get()) {
        bar->fillAmount = static_cast<float>(r->currentNumber) / static_cast<float>(s.numberRequire);
    }
    ui::Show(lockClaim, !r->pass);
}

void BouderAchievment::BtnClaim() {
    SaveDataAchievement* r = nullptr;
    const DataAchievement::Info* a = nullptr;
    if (!Lookup(index, r, a) || !r->pass) {
        return;
    }
    // Pays for the stage DisplayContent last stored, the one on the row. This must come before the
    // redraw below, which moves currentLevel on.
    Utils::currentCoin += a->Stage(currentLevel).numberReward;
    r->currentLevel += 1;
    r->currentNumber = 0;
    r->pass = false;
    MenuController* menu = MenuController::instance;
    if (menu != nullptr) {
        if (AchievmentPanel* panel = menu->achievementPanel.Get()) {
            ui::SetText(panel->coinText, std::to_string(Utils::currentCoin));
        }
    }
    // The record is already reset, so the count restarts at 0 and the cover returns over the claim
    // button.
    DisplayContent();
    if (DataController* hub = DataController::instance) {
        hub->SaveData(); // the coins and the next stage, in one commit
    }
    if (menu != nullptr) {
        menu->SoundClickButton();
    }
}

} // namespace kast
