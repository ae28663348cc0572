#include "mechanics/touch_manager.h"

#include "frontend/sound_manager.h"
#include "game/game_manager.h"
#include "game/map_level_manager.h"
#include "game/utils.h"
#include "game/winning_orders.h"
#include "mechanics/physics_layers.h"
#include "mechanics/rope_manager.h"
#include "mechanics/rope_node.h"
#include "platform/core/scene_object.h"
#include "platform/core/world.h"
#include "platform/input/input.h"
#include "platform/physics/layer_mask.h"
#include "platform/physics/physics_2d.h"
#include "platform/ui/ui_system.h"

#include <algorithm>

namespace kast {

TouchManager::TouchManager()
    : lmTouch(LayerMask::Of({PhysicsLayers::Pin, PhysicsLayers::PinRing, PhysicsLayers::Rope})) {}

StickBarrier* TouchManager::PinOf(SceneObject& touched) {
    if (touched.CompareTag(Utils::TAG_STICKBARRIE)) {
        return touched.GetComponent<StickBarrier>();
    }
    // The grip around a pin's ring stands for its pin, the object it hangs from.
    Transform* up = touched.transform.parent();
    if (touched.layer() == PhysicsLayers::PinRing && up != nullptr &&
        up->gameObject().CompareTag(Utils::TAG_STICKBARRIE)) {
        return up->gameObject().GetComponent<StickBarrier>();
    }
    return nullptr;
}

void TouchManager::Describe(Fields& f) {
    f("trailColor", trailColor);
    f("distanceFromCamera", distanceFromCamera);
    f("startWidth", startWidth);
    f("endWidth", endWidth);
    f("trailTime", trailTime);
    f("lmTouch", lmTouch);
    f("thisCamera", thisCamera);
}

void TouchManager::Start() {
    SceneObject& holder = world().CreateObject("Mouse Trail");
    trailTransform = &holder.transform;
    TrailRenderer* t = holder.AddComponent<TrailRenderer>();
    t->sortingLayer = "Effects";
    trail = t;
    // No time while it is first placed, so nothing streaks in from the origin.
    t->time = -1.0f;
    MoveTrailToCursor(Input::mousePosition());
    t->time = trailTime;
    t->startWidth = startWidth;
    t->endWidth = endWidth;
    t->numCapVertices = 2;
    t->materialColor = trailColor; // a flat colour material
    t->Clear();
    holder.SetActive(false);
}

void TouchManager::MoveTrailToCursor(Vec2 screenPosition) {
    Camera* cam = thisCamera ? thisCamera.Get() : Camera::main();
    Transform* t = trailTransform.Get();
    if (cam == nullptr || t == nullptr) {
        return;
    }
    t->SetPosition(cam->ScreenToWorldPoint(screenPosition));
}

Vec2 TouchManager::PointerWorld() const {
    const Camera* cam = Camera::main();
    return cam != nullptr ? cam->ScreenToWorldPoint(Input::mousePosition()) : Input::mousePosition();
}

void TouchManager::Update(float /*dt*/) {
    GameManager* gm = GameManager::Instance;
    if (gm == nullptr || gm->gameState != GameManager::GAMESTATE::PLAYING) {
        return;
    }
    if (UISystem* ui = world().System<UISystem>(); ui != nullptr && ui->ConsumedPointer()) {
        return; // the press belongs to a button or panel
    }
    if (Input::GetMouseButtonDown(0)) {
        if (TrailRenderer* t = trail.Get()) {
            t->Clear();
        }
        cutOn = true;
        oldMouse = PointerWorld();
        currentMouse = oldMouse;
        CastAlongFinger(false); // old and current coincide: only what is under the finger
    }
    if (Input::GetMouseButtonUp(0)) {
        if (gm->canUseTrail) {
            if (TrailRenderer* t = trail.Get()) {
                t->Clear();
                t->gameObject().SetActive(false);
            }
        }
        cutOn = false;
        return;
    }
    if (!cutOn) {
        return;
    }
    currentMouse = PointerWorld();
    CastAlongFinger(true);
    if (gm->canUseTrail) {
        if (Transform* t = trailTransform.Get()) {
            t->gameObject().SetActive(true);
            MoveTrailToCursor(Input::mousePosition());
        }
    }
}

void TouchManager::CastAlongFinger(bool cutRopes) {
    const CastHit hit = Physics2D::LineCast(oldMouse, currentMouse, lmTouch);
    oldMouse = currentMouse;
    SceneObject* touched = hit.gameObject();
    if (touched == nullptr) {
        return;
    }
    if (cutRopes && touched->CompareTag(RopeNode::kTag)) {
        if (RopeNode* node = touched->GetComponent<RopeNode>()) {
            if (HingeJoint2D* hinge = node->hingeJoin2D.Get()) {
                hinge->SetEnabled(false);
            }
            if (SoundManager* sound = SoundManager::Instance) {
                sound->PlaySound(sound->acCutRope);
            }
            if (RopeManager* ropes = RopeManager::Instance) {
                ropes->UnUseRope(node);
            }
            if (GameManager* gm = GameManager::Instance; gm != nullptr && node->gRopeParent) {
                gm->OnPlayerPull(WinningOrders::MoveName(node->gRopeParent->transform));
            }
            return;
        }
    }
    // The bar or the grip about its ring: either pulls the pin, and the pull is told by the pin's name.
    if (StickBarrier* pin = PinOf(*touched); pin != nullptr && StartPin(*pin)) {
        if (GameManager* gm = GameManager::Instance) {
            gm->OnPlayerPull(WinningOrders::MoveName(pin->transform()));
        }
    }
}

bool TouchManager::StartPin(StickBarrier& pin) {
    if (pin.beginMove) {
        return false;
    }
    const bool free = pin._moveType == StickBarrier::MOVETYPE::FREE;
    if (SoundManager* sound = SoundManager::Instance) {
        sound->PlaySound(free ? sound->acMoveStickClick : sound->acMoveStick);
    }
    if (free) {
        // A free pin stops holding the hero at its first touch, before it has moved (with or
        // without a sound manager, so a play scene started on its own still plays).
        GameManager* gm = GameManager::Instance;
        if (MapLevelManager* level = gm != nullptr ? gm->mapLevel.Get() : nullptr) {
            std::erase_if(level->lstAllStick, [&pin](const Ref<StickBarrier>& r) { return r.Get() == &pin; });
        }
    }
    pin.beginMove = true;
    return true;
}

} // namespace kast
