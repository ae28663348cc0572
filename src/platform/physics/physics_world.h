#pragma once

#include "platform/core/world.h"
#include "platform/physics/contact_queue.h"
#include "platform/physics/layer_matrix.h"
#include "platform/physics/particle_solver.h"
#include "platform/physics/physics_body.h"
#include "platform/physics/trigger_overlaps.h"

#include <box2d/box2d.h>
#include <memory>
#include <unordered_map>
#include <vector>

namespace kast {

class Collider2D;
class HingeJoint2D;
class RigidBody2D;

// The one 2D physics simulation of a world: every body, collider and hinge lives in its b2World.
// Each fixed step (after every FixedUpdate): fixtures and joints waiting since the last step are
// made, transforms that game code moved teleport their bodies, the particle solver moves the
// particles against one another and their surroundings (finding their contacts as it goes), Box2D
// steps everything else, frozen axes are held, moving bodies write their pose back to their
// transforms, the engine's own trigger pass runs, and the contact messages of the step are
// delivered.
class PhysicsWorld final : public WorldSystem {
public:
    static constexpr int kVelocityIterations = 8;
    static constexpr int kPositionIterations = 3;

    explicit PhysicsWorld(World& world);
    ~PhysicsWorld() override;
    PhysicsWorld(const PhysicsWorld&) = delete;
    PhysicsWorld& operator=(const PhysicsWorld&) = delete;

    // The world's physics, made on first use.
    static PhysicsWorld& Of(World& world);
    // The physics of World::Current(); null when there is no world.
    static PhysicsWorld* Current();

    Vec2 gravity() const;
    void SetGravity(Vec2 gravity); // world units per second squared; (0, -9.81) to begin with

    void FixedStep(float dt) override;
    // Makes the fixtures and joints that wait for the next step. Queries call it themselves.
    void FlushPending();

    // Layers 0..31; a pair that does not collide makes neither contacts nor trigger messages.
    void IgnoreLayerCollision(int a, int b, bool ignore = true);
    bool GetIgnoreLayerCollision(int a, int b) const;

    int bodyCount() const { return static_cast<int>(m_bodies.size()); }
    // The solver of level matter, which holds the particles and answers casts and overlaps for them.
    ParticleSolver& particles() { return m_particles; }
    const ParticleSolver& particles() const { return m_particles; }
    b2World& box2d() { return m_world; }
    const b2World& box2d() const { return m_world; }
    World& world() const { return m_owner; }

    // Maps world space into the frame of a body on this transform's object: its world position and
    // rotation, without scale.
    static Affine2 WorldToBody(const Transform& t) {
        return Affine2::Trs(t.position(), t.rotation(), {1.0f, 1.0f}).Inverse();
    }
    static Collider2D* ColliderOf(b2Fixture* fixture) {
        return reinterpret_cast<Collider2D*>(fixture->GetUserData().pointer);
    }

private:
    friend class RigidBody2D;
    friend class Collider2D;
    friend class HingeJoint2D;

    class LayerFilter final : public b2ContactFilter {
    public:
        explicit LayerFilter(const LayerMatrix& layers) : m_layers(layers) {}
        bool ShouldCollide(b2Fixture* a, b2Fixture* b) override;

    private:
        const LayerMatrix& m_layers;
    };
    class Goodbye final : public b2DestructionListener {
    public:
        void SayGoodbye(b2Joint* joint) override;
        void SayGoodbye(b2Fixture* fixture) override;
    };

    // Bodies of RigidBody2D components.
    PhysicsBody* CreateBody(RigidBody2D& rb);
    void DestroyBody(RigidBody2D& rb);
    void SetBodyEnabled(PhysicsBody& pb, bool enabled);
    void BodyTypeChanged(PhysicsBody& pb);
    void ApplyMass(PhysicsBody& pb);
    void SetConstraints(PhysicsBody& pb, int flags);
    void MaterialChanged(PhysicsBody& pb);
    void ParticleChanged(PhysicsBody& pb);
    // A dynamic particle's b2Body lives on the shelf, out of Box2D's lists; while it is also
    // simulated and active the particle solver holds it and moves it.
    void UpdateHold(PhysicsBody& pb);
    bool OnShelf(const PhysicsBody& pb) const { return pb.body->GetWorld() == &m_shelf; }
    // Makes the body again in the other world, with its pose, motion and settings; its colliders
    // are built again on it at the next flush.
    void Rehome(PhysicsBody& pb, bool toShelf);
    void KeepInBox2D(PhysicsBody& pb, bool keep);
    // The pose and velocity of a body, wherever they are kept.
    b2Vec2 VelocityOf(const PhysicsBody& pb) const;
    void SetVelocityOf(PhysicsBody& pb, b2Vec2 v);
    b2Transform PoseOf(const PhysicsBody& pb) const;

    // Colliders.
    void QueueCollider(Collider2D& c);
    void UnqueueCollider(Collider2D& c);
    void Attach(Collider2D& c);
    void Detach(Collider2D& c);
    void Unbuild(Collider2D& c); // drops the fixtures, leaving the body's list to the caller
    void Forget(Collider2D& c);  // the collider goes away for good
    void Refilter(Collider2D& c);
    void ColliderMaterialChanged(Collider2D& c);
    PhysicsBody* NearestRigidBody(const Collider2D& c) const;
    PhysicsBody& PlainBody(SceneObject& object);
    void RebuildColliders(PhysicsBody& pb);

    // Hinges.
    void QueueJoint(HingeJoint2D& h);
    void DestroyJoint(HingeJoint2D& h);
    void CreateJoint(HingeJoint2D& h);

    PhysicsBody& AddRecord(b2Body* body, Transform& transform, RigidBody2D* rb);
    void RemoveRecord(PhysicsBody& pb);
    void Teleport(PhysicsBody& pb);
    void SyncTransforms(float dt);
    void WriteBack();

    static int LayerOf(b2Fixture* fixture);
    static void JointGone(b2Joint* joint);
    static void FixtureGone(b2Fixture* fixture);

    static PhysicsWorld* s_last; // the physics Current() found last

    World& m_owner;
    LayerMatrix m_layers;
    LayerFilter m_filter{m_layers};
    ContactQueue m_contacts;
    Goodbye m_goodbye;
    TriggerOverlaps m_overlaps;
    ParticleSolver m_particles;
    b2World m_world;
    // The b2Bodies of dynamic particles: a world of their own that never steps, so that the main
    // one's lists, which it walks every step, do not hold thousands of drops it never moves.
    b2World m_shelf;
    b2Body* m_ground = nullptr; // the fixed point of hinges without a connected body
    std::vector<std::unique_ptr<PhysicsBody>> m_bodies;
    std::vector<PhysicsBody*> m_boxBodies; // every body but the held particles
    std::unordered_map<SceneObject*, PhysicsBody*> m_plainBodies;
    std::vector<Collider2D*> m_pendingColliders;
    std::vector<HingeJoint2D*> m_pendingJoints;
    std::vector<PhysicsBody*> m_movers; // bodies with a MovePosition for the next step
    uint32_t m_lastColliderId = 0;
    bool m_sweepPlainBodies = false;
};

} // namespace kast
