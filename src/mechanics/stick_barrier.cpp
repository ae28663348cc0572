/*
 * Moves a pin under physics steps once beginMove is set, as TouchManager::StartPin does.
 * FixedUpdate runs MoveStickBarrie, which either gives a directional pin a velocity or eases a pin
 * towards a stored position. moveBack selects the return leg, and beginMove drops on arrival so
 * the pin can be started again. A directional pin that leaves view on its way out is switched off
 * instead.
 */
#include "mechanics/stick_barrier.h"

#include "game/game_manager.h"
#include "game/map_level_manager.h"
#include "platform/core/log.h"
#include "platform/core/scene_object.h"
#include "platform/core/time.h"

#include <algorithm>

namespace kast {

void StickBarrier::Describe(Fields& f) {
    f("key", key);
    f("_moveType", _moveType, kMoveTypeNames);
    f("_rig2D", _rig2D);
    f("moveSpeed", moveSpeed);
    f("isMove2Pos", isMove2Pos);
    f("vEndPos", vEndPos);
    f("vStartPos", vStartPos);
}

Vec2 StickBarrier::Direction(MOVETYPE type) {
    switch (type) {
    case MOVETYPE::RIGHT:
        return {1.0f, 0.0f};
    case MOVETYPE::LEFT:
        return {-1.0f, 0.0f};
    case MOVETYPE::UP:
        return {0.0f, 1.0f};
    case MOVETYPE::DOWN:
        return {0.0f, -1.0f};
    case MOVETYPE::FREE:
        break;
    }
    return {};
}

void StickBarrier::Awake() {
    if (!_rig2D) {
        _rig2D = GetComponent<RigidBody2D>();
    }
    if (!(moveSpeed > 0.0f)) {
        // Zero would never move it and a negative speed would send a free pin away for good.
        log::Warning("pin '", name(), "': moveSpeed ", moveSpeed, " is not positive; using ", kDefaultSpeed);
        moveSpeed = kDefaultSpeed;
    }
}

void StickBarrier::Start() {
    // A free pin keeps the start stored with its level; only directional pins take theirs from
    // where they stand.
    if (_moveType != MOVETYPE::FREE) {
        vStartPos = transform().localPosition();
    }
}

void StickBarrier::FixedUpdate() {
    if (beginMove) {
        MoveStickBarrie();
    }
}

void StickBarrier::MoveStick(Vec2 endPos) {
    // The fraction applies to the distance left, so the pin slows as it nears: at speed 2 and a
    // 0.02 s step it covers 4% of the remainder each time. The cap at 1 prevents overshoot. Such
    // easing nears its goal without landing on it, hence the arrival tolerances.
    const float t = std::min(Time::fixedDeltaTime * moveSpeed, 1.0f);
    transform().SetLocalPosition(Vec2::Lerp(transform().localPosition(), endPos, t));
}

void StickBarrier::MoveStick2Pos(Vec2 endPos) {
    const float t = std::min(Time::fixedDeltaTime * moveSpeed, 1.0f);
    transform().SetPosition(Vec2::Lerp(transform().position(), endPos, t));
}

void StickBarrier::ArriveLocal(Vec2 target) {
    // The last step lands on the spot, so a pin that comes back can be pulled again from exactly
    // where it began.
    transform().SetLocalPosition(target);
}

void StickBarrier::MoveStickBarrie() {
    if (_moveType != MOVETYPE::FREE) {
        if (!moveBack) {
            if (_rig2D) {
                // Renewed on each step of the outward flight; at the default speed this is 2 x 2 =
                // 4 world units per second.
                _rig2D->SetVelocity(Direction(_moveType) * (moveSpeed * speedAdd));
            }
        } else if (Vec2::Distance(transform().localPosition(), vStartPos) > kLocalTolerance) {
            MoveStick(vStartPos);
        } else {
            ArriveLocal(vStartPos);
            beginMove = false;
            moveBack = false;
        }
        return;
    }
    if (!isMove2Pos) {
        const Vec2 target = moveBack ? vStartPos : vEndPos;
        if (Vec2::Distance(transform().localPosition(), target) > kLocalTolerance) {
            MoveStick(target);
            return;
        }
        ArriveLocal(target);
        beginMove = false;
        moveBack = !moveBack; // out: rests at its end, ready to go back; back: rests at its start
        return;
    }
    // Here the stored positions are read as world coordinates, with the wider tolerance.
    const Vec2 target = moveBack ? vStartPos : vEndPos;
    if (Vec2::Distance(transform().position(), target) > kWorldTolerance) {
        MoveStick2Pos(target);
        return;
    }
    if (_rig2D) {
        _rig2D->SetVelocity({});
    }
    beginMove = false;
    moveBack = !moveBack;
}

void StickBarrier::OnBecameInvisible() {
    GameManager* gm = GameManager::Instance;
    // With moveBack set the pin stays active: it is sliding home, or is a free pin resting at its
    // end that must remain available for the next touch.
    if (gm == nullptr || gm->gameState != GameManager::GAMESTATE::PLAYING || moveBack) {
        return;
    }
    gameObject().SetActive(false);
    if (MapLevelManager* level = gm->mapLevel.Get()) {
        std::erase_if(level->lstAllStick, [this](const Ref<StickBarrier>& r) { return r.Get() == this; });
    }
}

void StickBarrier::SaveStartPos() {
    vStartPos = transform().localPosition();
    transform().SetLocalPosition(vStartPos);
}

void StickBarrier::SaveEndPos() {
    vEndPos = transform().localPosition();
    // A start of exactly (0, 0) counts as not recorded, so the pin's present place serves as both
    // ends.
    if (vStartPos == Vec2{}) {
        vStartPos = vEndPos;
    }
    transform().SetLocalPosition(vStartPos);
}

} // namespace kast
