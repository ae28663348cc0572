#pragma once

#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/core/transform.h"
#include "platform/physics/physics_material_2d.h"

#include <cstdint>
#include <vector>

class b2Fixture;

namespace kast {

class PhysicsWorld;
class RigidBody2D;
class ShapeSink;
struct PhysicsBody;

// The shape of an object for physics: solid, or a trigger (a sensor that only reports overlaps).
// A collider belongs to the nearest RigidBody2D up its parent chain, or, without one, to a
// static body of its own object. Its fixtures are made at the next physics step or query after
// it is enabled, so the order of components on an object does not matter; disabling it or
// deactivating its object removes them. Shapes follow the collider's offset and the object's
// world scale as they were when built; moving a child collider relative to its body needs Refresh.
class Collider2D : public Component {
public:
    bool isTrigger() const { return m_isTrigger; }
    void SetTrigger(bool trigger);
    // In the object's local space, before its scale.
    Vec2 offset() const { return m_offset; }
    void SetOffset(Vec2 offset);

    // The material in force: the collider's own, else its body's, else the default.
    PhysicsMaterial2D sharedMaterial() const;
    bool hasOwnMaterial() const { return m_hasOwnMaterial; }
    void SetSharedMaterial(const PhysicsMaterial2D& material);
    void ClearSharedMaterial();

    // The body this collider moves with, or null when it sits on a static body of its own object.
    RigidBody2D* attachedRigidbody() const;
    // World-space box around the shapes; a point at the object when it has none.
    Bounds bounds() const;
    bool OverlapPoint(Vec2 point) const;
    // Rebuilds the fixtures from the current transforms.
    void Refresh();

    void Describe(Fields& f) override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;
    void OnLayerChanged() override;

protected:
    // Adds the collider's shapes; `toBody` maps the object's local space into the body's space.
    virtual void BuildShapes(const Affine2& toBody, ShapeSink& sink) const = 0;
    // Geometry changed: the fixtures are rebuilt at the next step or query.
    void ShapeChanged();
    // The larger of the axis scales of `m`, for radii.
    static float RadiusScale(const Affine2& m);

private:
    friend class PhysicsWorld;
    friend class TriggerOverlaps;
    friend class ContactQueue;
    friend class ParticleBodies;
    friend class ParticleMessages;
    friend class ParticleWorldContacts;

    bool m_isTrigger = false;
    bool m_hasOwnMaterial = false;
    Vec2 m_offset;
    PhysicsMaterial2D m_material;

    PhysicsWorld* m_physics = nullptr;
    PhysicsBody* m_link = nullptr; // the body holding the fixtures, when built
    std::vector<b2Fixture*> m_fixtures;
    uint32_t m_id = 0;      // creation order, for a stable order of overlap events
    int m_layer = 0;        // the object's layer, read by the contact filter
    int m_overlapSlot = -1; // place in the trigger overlap list, -1 when not there
    bool m_queued = false;  // waiting for its fixtures
};

} // namespace kast
