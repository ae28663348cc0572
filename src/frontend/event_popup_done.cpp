/*
 * Turns animation events into scene loads, a change of game state, hidden objects and a coin
 * count-up. The handlers act on the world, their own object and GameManager, which may be absent.
 */
#include "frontend/event_popup_done.h"

#include "game/game_manager.h"
#include "game/service_hooks.h"
#include "platform/core/scene_object.h"
#include "platform/core/world.h"
#include "platform/ui/text.h"

#include <string>

namespace kast {

void EventPopupDone::EventDone() {
    // The menu controller's loading overlay; skipped while the menu has none to show.
    if (ServiceHooks::ShowMenuLoadingPanel) {
        ServiceHooks::ShowMenuLoadingPanel();
    }
}

void EventPopupDone::EventLoadScene() {
    world().LoadScene(GameManager::kPlayScene);
}

void EventPopupDone::EventDisableLoading() {
    gameObject().SetActive(false);
    if (GameManager* gm = GameManager::Instance) {
        gm->gameState = GameManager::GAMESTATE::PLAYING;
    }
}

void EventPopupDone::EventCoinFly() {
    GameManager* gm = GameManager::Instance;
    if (gm == nullptr) {
        return;
    }
    // The total is GameManager's, not this class's coinTemp: from 100 one event makes 120, and it
    // advances even without a label.
    gm->coinTemp += kCoinFlyStep;
    if (Text* label = gm->txtCoinWin.Get()) {
        label->text = std::to_string(gm->coinTemp);
    }
}

void EventPopupDone::EventClosePopUp() {
    gameObject().SetActive(false);
}

} // namespace kast
