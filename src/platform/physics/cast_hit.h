#pragma once

#include "platform/core/math.h"
#include "platform/core/object.h"
#include "platform/physics/collider_2d.h"

#include <string>

namespace kast {

class RigidBody2D;

// The first collider a line or ray cast met, or none. Characters keep one between physics
// steps; once the collider is destroyed the hit reads as none.
struct CastHit {
    Ref<Collider2D> collider; // use as a Collider2D*; false when nothing was hit or it is gone
    Vec2 point;               // where the cast met the collider: the start point when it began inside
    Vec2 normal;              // of the surface there; against the cast when it began inside
    float distance = 0.0f;    // from the start, world units
    float fraction = 0.0f;    // of the cast's length, 0..1

    explicit operator bool() const { return static_cast<bool>(collider); }
    // The hit object's tag and name; empty when there is no hit.
    const std::string& tag() const;
    const std::string& name() const;
    SceneObject* gameObject() const;
    RigidBody2D* rigidbody() const;
};

} // namespace kast
