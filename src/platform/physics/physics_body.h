#pragma once

#include "platform/core/math.h"

#include <cstdint>
#include <vector>

class b2Body;

namespace kast {

class Collider2D;
class RigidBody2D;
class SceneObject;
class Transform;

// The physics world's record of one b2Body: who it belongs to, what is attached to it, and what
// the step needs to keep it and its transform in agreement. Owned by PhysicsWorld.
struct PhysicsBody {
    b2Body* body = nullptr;
    Transform* transform = nullptr;
    SceneObject* object = nullptr;
    RigidBody2D* rigidbody = nullptr;   // null: the static body of an object's colliders without one
    std::vector<Collider2D*> colliders; // those with fixtures on this body
    uint32_t syncedChange = 0;          // transform change count the body last agreed with
    uint32_t slot = 0;                  // index in the world's body list
    int boxSlot = -1;                   // index in its list of what Box2D keeps; -1 while held
    Vec2 lastPosition;                  // pose last written to or read from the transform
    float lastDegrees = 0.0f;
    Vec2 builtScale{1.0f, 1.0f}; // world scale the shapes were built with
    Vec2 frozenPosition;         // held on the frozen axes
    Vec2 moveTarget;             // MovePosition's goal for the next step
    Vec2 velocityBeforeMove;
    bool enabled = true; // simulated and active; b2Body::IsEnabled as well unless held
    bool freezeX = false;
    bool freezeY = false;
    bool moving = false;   // a MovePosition is pending
    bool particle = false; // a particle of level matter
    // Moved by the particle solver, which then keeps its pose and velocity; its b2Body waits on
    // the shelf, a b2World that never steps, as every dynamic particle's does.
    bool held = false;
    int particleSlot = -1; // in the particle solver's lists while held
    int solverIndex = -1;  // the particle solver's scratch while it solves
};

} // namespace kast
