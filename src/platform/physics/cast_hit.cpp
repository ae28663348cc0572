/*
 * Reads the hit's details from its collider reference at call time, so each accessor falls back to
 * an empty string or null once the collider is gone.
 */
#include "platform/physics/cast_hit.h"

#include "platform/core/scene_object.h"
#include "platform/physics/rigid_body_2d.h"

namespace kast {

namespace {
// Static because tag and name return references, which need a string that outlives the call.
const std::string kNone;
} // namespace

const std::string& CastHit::tag() const {
    return collider ? collider->gameObject().tag : kNone;
}

const std::string& CastHit::name() const {
    return collider ? collider->gameObject().name : kNone;
}

SceneObject* CastHit::gameObject() const {
    return collider ? &collider->gameObject() : nullptr;
}

RigidBody2D* CastHit::rigidbody() const {
    return collider ? collider->attachedRigidbody() : nullptr;
}

} // namespace kast
