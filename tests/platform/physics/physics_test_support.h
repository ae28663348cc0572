/*
 * Gives the physics tests a world to step, short builders for objects, bodies and colliders, and a
 * component that logs contact messages. A test builds its scene, calls Step to run frames, then
 * reads transforms, bodies or the log. The builders return pointers or references to things that
 * live in the world, so these end when their object is destroyed.
 */
#pragma once

#include "platform/core/world.h"
#include "platform/physics/box_collider_2d.h"
#include "platform/physics/circle_collider_2d.h"
#include "platform/physics/collision_2d.h"
#include "platform/physics/physics_2d.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/rigid_body_2d.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace kast::physics_test {

// Remembers every contact message its object receives.
class Recorder : public Component {
public:
    // Trigger messages leave `collision` empty. `other` is kept for comparing addresses, since the
    // collider may be gone by the time the log is read.
    struct Message {
        std::string hook;
        Collider2D* other = nullptr;
        Collision2D collision;
    };
    std::vector<Message> messages;

    void OnTriggerEnter2D(Collider2D& other) override { messages.push_back({"TriggerEnter", &other, {}}); }
    void OnTriggerExit2D(Collider2D& other) override { messages.push_back({"TriggerExit", &other, {}}); }
    void OnCollisionEnter2D(Collision2D& c) override {
        messages.push_back({"CollisionEnter", c.collider, c});
    }
    void OnCollisionExit2D(Collision2D& c) override { messages.push_back({"CollisionExit", c.collider, c}); }

    int Count(const std::string& hook) const {
        int n = 0;
        for (const auto& m : messages) {
            n += m.hook == hook ? 1 : 0;
        }
        return n;
    }
    int Count(const std::string& hook, const Collider2D* other) const {
        int n = 0;
        for (const auto& m : messages) {
            n += (m.hook == hook && m.other == other) ? 1 : 0;
        }
        return n;
    }
    // Null when no such message came. The pointer leads into `messages`, so a later message may
    // invalidate it.
    const Message* First(const std::string& hook) const {
        for (const auto& m : messages) {
            if (m.hook == hook) {
                return &m;
            }
        }
        return nullptr;
    }
};

// A fresh world with its physics, stepped one fixed step per frame.
class PhysicsTest : public ::testing::Test {
protected:
    // Must be declared before `physics`, whose initializer uses it.
    World world;
    PhysicsWorld& physics = PhysicsWorld::Of(world);

    void Step(int steps = 1) {
        for (int i = 0; i < steps; ++i) {
            // The frame time equals the fixed step of 0.02 s, so Step(50) simulates one second.
            world.Frame(0.02f);
        }
    }

    // `position` is local to the parent, when there is one.
    SceneObject& Object(const std::string& name, Vec2 position, Transform* parent = nullptr) {
        SceneObject& o = world.CreateObject(name, parent);
        o.transform.SetLocalPosition(position);
        return o;
    }
    RigidBody2D* Body(SceneObject& o, RigidBody2D::BodyType type, float gravityScale = 1.0f) {
        auto* rb = o.AddComponent<RigidBody2D>();
        rb->SetBodyType(type);
        rb->SetGravityScale(gravityScale);
        return rb;
    }
    BoxCollider2D* Box(SceneObject& o, Vec2 size, bool trigger = false) {
        auto* c = o.AddComponent<BoxCollider2D>();
        c->SetSize(size);
        c->SetTrigger(trigger);
        return c;
    }
    CircleCollider2D* Circle(SceneObject& o, float radius, bool trigger = false) {
        auto* c = o.AddComponent<CircleCollider2D>();
        c->SetRadius(radius);
        c->SetTrigger(trigger);
        return c;
    }
    // A wide static floor whose top is at y = 0.
    BoxCollider2D* Floor(const std::string& name = "Floor") {
        // Centred at -0.5 and 1 high, so the top is at 0; it spans x from -10 to 10. It has no
        // rigid body and stays on layer 0 unless the test moves it.
        return Box(Object(name, {0.0f, -0.5f}), {20.0f, 1.0f});
    }
};

} // namespace kast::physics_test
