/*
 * Sends a moving pin back when its head meets a collider tagged as a pin. The contact only stops
 * the pin, sets moveBack and plays a sound; the slide itself is left to the pin.
 */
#include "mechanics/head_stick.h"

#include "frontend/sound_manager.h"
#include "game/utils.h"
#include "mechanics/physics_layers.h"
#include "platform/core/scene_object.h"
#include "platform/physics/collider_2d.h"

namespace kast {

void HeadStick::Describe(Fields& f) {
    f("stickBarrier", stickBarrier);
    f("continueDetect", continueDetect);
}

void HeadStick::Awake() {
    PhysicsLayers::Apply();
}

StickBarrier* HeadStick::Pin() {
    if (!stickBarrier) {
        stickBarrier = gameObject().GetComponentInParent<StickBarrier>(); // the pin the head sits on
    }
    return stickBarrier.Get();
}

void HeadStick::OnTriggerEnter2D(Collider2D& other) {
    StickBarrier* pin = Pin();
    // The beginMove test keeps a resting pin still when another pin runs into its head: only the
    // moving one turns back.
    if (continueDetect || pin == nullptr || !pin->beginMove ||
        !other.gameObject().CompareTag(Utils::TAG_STICKBARRIE)) {
        return;
    }
    if (pin->_rig2D) {
        pin->_rig2D->SetVelocity({});
    }
    pin->moveBack = true;
    if (SoundManager* sound = SoundManager::Instance) {
        sound->PlaySound(sound->acFoundOtherStick);
    }
}

} // namespace kast
