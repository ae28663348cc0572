/*
 * Takes ropes out of play in two ways: at once from a given segment, or by rope number after a
 * delay. The first finds the segments through their shared parent object, the second through
 * ropeNode and each node's ropeIndex, so both sets of data must describe the same ropes.
 */
#include "mechanics/rope_manager.h"

#include "game/game_manager.h"
#include "platform/core/scene_object.h"

namespace kast {

void RopeManager::Awake() {
    Instance = this;
}

void RopeManager::OnDestroy() {
    // A newer manager may already have replaced this one in Instance; its pointer must survive.
    if (Instance == this) {
        Instance = nullptr;
    }
}

void RopeManager::Start() {
    if (GameManager* gm = GameManager::Instance) {
        gm->canUseTrail = true;
    }
}

void RopeManager::UnUseRope(RopeNode* _ropeNote) {
    if (_ropeNote == nullptr) {
        return;
    }
    if (HingeJoint2D* hinge = _ropeNote->hingeJoin2D.Get()) {
        hinge->SetEnabled(false);
    }
    if (SceneObject* parent = _ropeNote->gRopeParent.Get()) {
        for (Transform* t : parent->transform.children()) {
            t->gameObject().SetActive(false);
        }
    }
}

void RopeManager::UnUseRope(int _ropeIdex) {
    StartRoutine(HideAllRope(_ropeIdex));
}

Routine RopeManager::HideAllRope(int _index) {
    co_await WaitSeconds{kHideDelay};
    // The list is read after the wait, so it reflects the segments as they are then; empty entries
    // are skipped.
    for (const Ref<RopeNode>& r : ropeNode) {
        RopeNode* node = r.Get();
        if (node == nullptr || node->ropeIndex != _index) {
            continue;
        }
        if (HingeJoint2D* hinge = node->hingeJoin2D.Get()) {
            hinge->SetEnabled(false);
        }
        node->gameObject().SetActive(false);
    }
}

} // namespace kast
