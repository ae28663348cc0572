/*
 * Opens and closes the achievement popup through one method, so the back key gets the same click
 * sound and warning check as a button. The coin total is written here on opening; while the panel
 * is up, a row that pays a claim rewrites coinText itself.
 */
#include "metagame/achievment_panel.h"

#include "frontend/menu_controller.h"
#include "frontend/ui_refs.h"
#include "game/utils.h"
#include "platform/core/scene_object.h"
#include "platform/ui/scroll_view.h"
#include "platform/ui/text.h"

namespace kast {

void AchievmentPanel::Describe(Fields& f) {
    PopupPanel::Describe(f);
    f("sc", sc);
    f("coinText", coinText);
}

void AchievmentPanel::OpenMe(bool open) {
    if (open) {
        ui::SetText(coinText, std::to_string(Utils::currentCoin));
        gameObject().SetActive(true);
        PlayOpen();
        if (ScrollView* list = sc.Get()) {
            list->SetVerticalNormalizedPosition(0.0f);
        }
    } else {
        ClosePopup();
        if (MenuController* menu = MenuController::instance) {
            menu->CheckDisplayWarningAchievement();
        }
    }
    if (MenuController* menu = MenuController::instance) {
        menu->SoundClickButton();
    }
}

} // namespace kast
