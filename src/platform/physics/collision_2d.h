#pragma once

#include "platform/core/math.h"

#include <array>

namespace kast {

class Collider2D;
class RigidBody2D;
class SceneObject;

// One point where two colliders touch.
struct ContactPoint2D {
    Vec2 point;              // world position
    Vec2 normal;             // unit, pointing from the other collider towards this one
    float separation = 0.0f; // negative while the shapes overlap
};

// What a component learns when its object's collider starts or stops touching another solid one.
// Seen from the receiving side: `otherCollider` is the receiver's own collider, `collider` the one
// it met.
struct Collision2D {
    Collider2D* collider = nullptr;        // the other collider
    Collider2D* otherCollider = nullptr;   // this side's collider
    SceneObject* gameObject = nullptr;     // the other collider's object
    RigidBody2D* rigidbody = nullptr;      // the other collider's body; null for a plain static collider
    RigidBody2D* otherRigidbody = nullptr; // this side's body, if any
    Vec2 relativeVelocity;                 // the other body's velocity minus this one's, at first touch
    int contactCount = 0;                  // 1 or 2 on enter; 0 on exit
    std::array<ContactPoint2D, 2> contacts{};
};

} // namespace kast
