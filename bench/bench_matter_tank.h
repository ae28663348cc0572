#pragma once

// The matter benches' scene: a closed tank of static walls with lava from its floor up and water
// from a little above, built from the game's own particle templates with the pools and the play
// controller present, or as bare Box2D circles of the same mass, drag and friction, which never
// sleep, as the game's drops do not.

#include "game/game_manager.h"
#include "platform/content/content.h"
#include "platform/core/random.h"
#include "platform/core/scene_object.h"
#include "platform/core/world.h"
#include "platform/physics/box_collider_2d.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/rigid_body_2d.h"

#include <box2d/box2d.h>
#include <vector>

namespace kast::bench {

struct Block {
    Vec2 centre;
    Vec2 size;
};

struct Particle {
    Vec2 position;
    bool lava = false;
};

// The game's scene in `world`; gives each particle's body, in the order of `particles`.
inline std::vector<RigidBody2D*> BuildGameTank(World& world, const std::vector<Block>& walls,
                                               const std::vector<Particle>& particles) {
    PhysicsWorld::Of(world);
    Random::InitState(7);
    SceneObject& controller = world.CreateObject("GameManager");
    controller.AddComponent<GameManager>()->isTest = true;
    Content::Instantiate(world, "mechanics/pool_manager", {});
    for (const Block& b : walls) {
        SceneObject& wall = world.CreateObject("wall");
        wall.transform.SetPosition(b.centre);
        wall.AddComponent<BoxCollider2D>()->SetSize(b.size);
    }
    std::vector<RigidBody2D*> out;
    for (const Particle& p : particles) {
        SceneObject* o =
            Content::Instantiate(world, p.lava ? "mechanics/lava" : "mechanics/water", p.position);
        if (o != nullptr) {
            out.push_back(o->GetComponent<RigidBody2D>());
        }
    }
    return out;
}

// The same tank and drops in Box2D alone.
inline std::vector<b2Body*> BuildBareTank(b2World& w, const std::vector<Block>& walls,
                                          const std::vector<Particle>& particles) {
    for (const Block& b : walls) {
        b2BodyDef def;
        def.position.Set(b.centre.x, b.centre.y);
        b2PolygonShape box;
        box.SetAsBox(b.size.x / 2.0f, b.size.y / 2.0f);
        w.CreateBody(&def)->CreateFixture(&box, 0.0f);
    }
    constexpr float kRadius = 0.09f;
    std::vector<b2Body*> out;
    for (const Particle& p : particles) {
        b2BodyDef def;
        def.type = b2_dynamicBody;
        def.fixedRotation = true;
        def.allowSleep = false;
        def.position.Set(p.position.x, p.position.y);
        def.linearDamping = p.lava ? 0.4f : 0.0f;
        b2CircleShape circle;
        circle.m_radius = kRadius;
        b2FixtureDef f;
        f.shape = &circle;
        f.density = (p.lava ? 0.3f : 0.2f) / (b2_pi * kRadius * kRadius);
        f.friction = p.lava ? 0.05f : 0.0f;
        b2Body* body = w.CreateBody(&def);
        body->CreateFixture(&f);
        out.push_back(body);
    }
    return out;
}

} // namespace kast::bench
