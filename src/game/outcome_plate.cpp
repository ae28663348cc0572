/*
 * Turns a touch on a plate into the end of the level: Update tests the pointer in world space and
 * calls Press, which sets the play controller's state and then tells the enclosing level layout of
 * the win or loss.
 */
#include "game/outcome_plate.h"

#include "game/game_manager.h"
#include "game/map_level_manager.h"
#include "platform/core/scene_object.h"
#include "platform/input/input.h"
#include "platform/render/camera.h"
#include "platform/ui/ui_system.h"

namespace kast {

void OutcomePlate::Describe(Fields& f) {
    f("win", win);
    f("size", size);
    f("cameraTarget", cameraTarget);
}

void OutcomePlate::Start() {
    GameManager* gm = GameManager::Instance;
    // A follow target that is already set is kept, so among several plates the first to start
    // decides it.
    if (gm != nullptr && cameraTarget && !gm->gTargetFollow) {
        gm->gTargetFollow = cameraTarget.Get();
    }
}

void OutcomePlate::Update(float /*dt*/) {
    if (!Input::GetMouseButtonDown(0) || UISystem::Of(world()).ConsumedPointer()) {
        return;
    }
    Camera* cam = Camera::main();
    if (cam == nullptr) {
        return;
    }
    Vec2 p = cam->ScreenToWorldPoint(Input::mousePosition());
    Bounds area = Bounds::FromCenter(transform().position(), size * 0.5f);
    if (area.Contains(p)) {
        Press();
    }
}

void OutcomePlate::Press() {
    GameManager* gm = GameManager::Instance;
    MapLevelManager* level = gameObject().GetComponentInParent<MapLevelManager>();
    // Press sets the state itself, so a second press finds the level no longer PLAYING and returns
    // here.
    if (gm == nullptr || level == nullptr || gm->gameState != GameManager::GAMESTATE::PLAYING) {
        return;
    }
    gm->gameState = win ? GameManager::GAMESTATE::WIN : GameManager::GAMESTATE::LOSE;
    if (win) {
        level->OnWin();
    } else {
        level->OnLose();
    }
}

} // namespace kast
