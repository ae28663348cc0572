#pragma once

#include "characters/character_layers.h"
#include "platform/core/component.h"
#include "platform/core/fields.h"
#include "platform/core/math.h"
#include "platform/physics/cast_hit.h"

namespace kast {

class EnemyBase;
class HostageManager;
class RigidBody2D;

// The sword lying or hanging in a level, waiting for the hero: a falling body named and tagged
// "Sword". The hero takes it by touching it with its body. While it falls it kills the enemy it
// lands on, and the hostage too while the hero has no sword yet; once it rests on the ground it
// kills no one. Falling on the hero's head it kills the hero (HeadPlayer).
//
// The ground check runs from kGroundCheckTop to kGroundCheckBottom below the sword's position
// relative to its parent, taken as a world position: a sword placed in the level's root (at the
// origin) checks right under its blade when its blade ends kGroundCheckTop below its origin, as
// the sword template is drawn.
class Sword : public Component {
public:
    static constexpr float kGroundCheckTop = 2.35f;    // world units below the sword's origin
    static constexpr float kGroundCheckBottom = 2.60f; // the same, where the check ends

    int lmMapObject = CharacterLayers::kGroundMask; // what counts as ground under the sword
    Ref<RigidBody2D> rig2d;
    CastHit hitDown;                 // the last ground check
    Ref<HostageManager> _hHostage;   // the hostage last touched
    Ref<EnemyBase> _eEnemy;          // the enemy last touched
    Vec2 _vStartHitDown;             // the last ground check
    Vec2 _vEndHitDown;

    // In the air: the last ground check found nothing.
    bool IsCanKilling() const { return !hitDown; }

    void Describe(Fields& f) override;
    void Awake() override;
    void FixedUpdate() override;
    void OnTriggerEnter2D(Collider2D& other) override;
    void OnCollisionEnter2D(Collision2D& collision) override;

private:
    void OnContactEnter(Collider2D& other);
};

} // namespace kast
