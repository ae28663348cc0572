#pragma once

#include "platform/core/component.h"
#include "platform/core/fields.h"
#include "platform/core/routine.h"
#include "platform/physics/rigid_body_2d.h"
#include "platform/render/particle_effect.h"
#include "platform/render/skeleton_renderer.h"

#include <string>

namespace kast {

// The treasure chest: the hero wins by touching it (the lid opens and coins fly); lava reaching
// it first, while the hero stands waiting, burns it and loses the level. Tagged "Chest".
class Chest : public Component {
public:
    static constexpr float kOpenDelay = 0.2f; // seconds from the touch to the opening animation

    bool hasDetect = false; // lava has touched the chest; later lava does nothing
    Ref<ParticleEffect> _pOpenChest;
    Ref<SkeletonRenderer> saChest;
    std::string animOpen = "open";
    Ref<RigidBody2D> rig2d;

    Routine OpenAfterTouch();

    void Describe(Fields& f) override;
    void OnEnable() override;
    // First frame: listens for the end of the opening animation.
    void Start() override;
    void OnDestroy() override;
    void OnTriggerEnter2D(Collider2D& other) override;
    void OnCollisionEnter2D(Collision2D& collision) override;

private:
    void OnContact(Collider2D& other);
    void OnAnimationComplete();

    int m_listener = 0;
    Ref<SkeletonRenderer> m_listening; // the skeleton the listener was added to
};

} // namespace kast
