/*
 * Plays the end-of-level close-up once GameManager::ActiveCamEff has set a target and beginFollow.
 * One factor per frame drives camera size, panel scale and pan, and the panel's new scale then
 * decides when the coin element appears. An empty camera or target skips only its own step, while
 * an empty panel also leaves the coins unrevealed.
 */
#include "game/cam_follow.h"

#include "game/game_manager.h"
#include "platform/core/math.h"
#include "platform/core/scene_object.h"
#include "platform/render/camera.h"
#include "platform/ui/image.h"

namespace kast {

void CamFollow::Describe(Fields& f) {
    f("objectToFollow", objectToFollow);
    f("_myCam", _myCam);
    f("speed", speed);
    f("camSize", camSize);
    f("PanelWin", PanelWin);
}

void CamFollow::LateUpdate(float dt) {
    if (!beginFollow) {
        return;
    }
    interpolation = speed * dt;
    // Clamping keeps a long frame from overshooting: at speed 2 a 0.6 s frame gives 1.2, cut to 1,
    // which lands on the goal.
    const float t = mathf::Clamp01(interpolation);

    if (Camera* cam = _myCam.Get()) {
        cam->orthographicSize = mathf::Lerp(cam->orthographicSize, camSize, t);
    }

    SceneObject* panel = PanelWin.Get();
    if (panel != nullptr) {
        Vec2 scale = panel->transform.localScale();
        float s = mathf::Lerp(scale.x, 1.0f, mathf::Clamp01(kPanelRate * interpolation));
        panel->transform.SetLocalScale({s, s});
    }

    if (SceneObject* target = objectToFollow.Get()) {
        Vec2 position = transform().position();
        Vec2 goal = target->transform.position();
        position.y = mathf::Lerp(position.y, goal.y, t);
        position.x = mathf::Lerp(position.x, goal.x, t);
        transform().SetPosition(position);
    }

    GameManager* gm = GameManager::Instance;
    if (gm == nullptr || panel == nullptr) {
        return;
    }
    SceneObject* coinFly = gm->bouderCoinFly.Get();
    Image* panelImage = gm->gPanelWin.Get();
    // The sprite test also recognises a loss when panelLook does not say so; an empty loseSp is
    // ruled out first because it would match a panel without a picture.
    bool lossLook = gm->panelLook() == GameManager::PanelLook::Lose ||
                    (panelImage != nullptr && !gm->loseSp.empty() && panelImage->sprite == gm->loseSp);
    if (coinFly != nullptr && !coinFly->activeSelf() && !lossLook &&
        panel->transform.localScale().x <= kCoinFlyScale) {
        coinFly->SetActive(true);
    }
}

} // namespace kast
