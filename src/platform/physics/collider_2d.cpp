/*
 * Ties a collider component to the physics world: enabling queues it, and its fixtures are built
 * later, when the world flushes its pending colliders. Geometry setters detach the old fixtures
 * and queue again, while material and layer changes are passed to the world without going through
 * ShapeChanged. Queries that need a body or fixtures flush first if the collider is queued, then
 * read m_link and m_fixtures.
 */
#include "platform/physics/collider_2d.h"

#include "platform/core/log.h"
#include "platform/core/scene_object.h"
#include "platform/physics/live_field.h"
#include "platform/physics/physics_body.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/rigid_body_2d.h"

#include <box2d/box2d.h>
#include <cmath>

namespace kast {

void Collider2D::SetTrigger(bool trigger) {
    if (m_isTrigger != trigger) {
        m_isTrigger = trigger;
        ShapeChanged(); // rebuilt, so contacts end as what they began as
    }
}

void Collider2D::SetOffset(Vec2 offset) {
    if (!std::isfinite(offset.x) || !std::isfinite(offset.y)) {
        log::Warning("collider on '", name(), "': offset is not a number; kept");
        return;
    }
    if (offset != m_offset) {
        m_offset = offset;
        ShapeChanged();
    }
}

PhysicsMaterial2D Collider2D::sharedMaterial() const {
    if (m_hasOwnMaterial) {
        return m_material;
    }
    // Asking for the body can flush pending colliders, so even this const getter may cause
    // fixtures to be built.
    if (const RigidBody2D* rb = attachedRigidbody()) {
        return rb->sharedMaterial();
    }
    return {};
}

void Collider2D::SetSharedMaterial(const PhysicsMaterial2D& material) {
    m_material = material.Checked(name());
    m_hasOwnMaterial = true;
    // Before the first OnEnable there is no world to tell; the stored material is all that is
    // needed.
    if (m_physics != nullptr) {
        m_physics->ColliderMaterialChanged(*this);
    }
}

void Collider2D::ClearSharedMaterial() {
    m_material = {};
    m_hasOwnMaterial = false;
    if (m_physics != nullptr) {
        m_physics->ColliderMaterialChanged(*this);
    }
}

RigidBody2D* Collider2D::attachedRigidbody() const {
    // A queued collider has no current link yet, so without the flush a child of a rigid body
    // would report none.
    if (m_queued && m_physics != nullptr) {
        m_physics->FlushPending();
    }
    return m_link != nullptr ? m_link->rigidbody : nullptr;
}

Bounds Collider2D::bounds() const {
    if (m_queued && m_physics != nullptr) {
        m_physics->FlushPending();
    }
    // Without fixtures the result is a zero-size box at the object's position. Returning here also
    // matters because m_physics and m_link may be null in that case, and the lines below
    // dereference both.
    if (m_fixtures.empty()) {
        const Vec2 p = transform().position();
        return {p, p};
    }
    // A particle's body is where the particle solver has it.
    const b2Transform xf = m_physics->PoseOf(*m_link);
    b2AABB box;
    // Seeds the box with a real shape, since a fresh b2AABB holds no usable bounds to combine
    // with; the loop meeting this shape again changes nothing.
    m_fixtures.front()->GetShape()->ComputeAABB(&box, xf, 0);
    for (const b2Fixture* f : m_fixtures) {
        b2AABB piece;
        f->GetShape()->ComputeAABB(&piece, xf, 0);
        box.Combine(piece);
    }
    return {{box.lowerBound.x, box.lowerBound.y}, {box.upperBound.x, box.upperBound.y}};
}

bool Collider2D::OverlapPoint(Vec2 point) const {
    if (m_queued && m_physics != nullptr) {
        m_physics->FlushPending();
    }
    if (m_fixtures.empty()) {
        return false;
    }
    const b2Transform xf = m_physics->PoseOf(*m_link);
    for (const b2Fixture* f : m_fixtures) {
        if (f->GetShape()->TestPoint(xf, b2Vec2(point.x, point.y))) {
            return true;
        }
    }
    return false;
}

void Collider2D::Refresh() {
    ShapeChanged();
}

void Collider2D::ShapeChanged() {
    if (m_physics == nullptr) {
        return; // not enabled yet: built from the new values when it is
    }
    // Detaches even when the collider is inactive, but queues only an active one; an inactive one
    // is queued by its next OnEnable.
    m_physics->Detach(*this);
    if (isActiveAndEnabled()) {
        m_physics->QueueCollider(*this);
    }
}

float Collider2D::RadiusScale(const Affine2& m) {
    // Takes the lengths of (a, b) and (c, d), so rotation does not affect the result: a = 0, b =
    // 2, c = -3, d = 0 gives max(2, 3) = 3.
    return std::max(std::sqrt(m.a * m.a + m.b * m.b), std::sqrt(m.c * m.c + m.d * m.d));
}

void Collider2D::Describe(Fields& f) {
    DescribeLive(f, "isTrigger", m_isTrigger, [this](bool v) { SetTrigger(v); });
    DescribeLive(f, "offset", m_offset, [this](Vec2 v) { SetOffset(v); });
    // A material equal to the default counts as none: the body's is used.
    DescribeLive(f, "sharedMaterial", m_hasOwnMaterial ? m_material : PhysicsMaterial2D{},
                 [this](const PhysicsMaterial2D& m) { SetSharedMaterial(m); });
}

void Collider2D::OnEnable() {
    if (m_physics == nullptr) {
        m_physics = &PhysicsWorld::Of(world());
    }
    // Copied before queueing, so the layer is current by the time fixtures exist and the filter
    // reads it.
    m_layer = gameObject().layer();
    m_physics->QueueCollider(*this);
}

void Collider2D::OnDisable() {
    if (m_physics != nullptr) {
        // Unqueued as well as detached: a collider disabled before the next flush has no fixtures
        // yet but would still be waiting for them.
        m_physics->UnqueueCollider(*this);
        m_physics->Detach(*this);
    }
}

void Collider2D::OnDestroy() {
    if (m_physics != nullptr) {
        m_physics->Forget(*this);
    }
}

void Collider2D::OnLayerChanged() {
    m_layer = gameObject().layer();
    if (m_physics != nullptr) {
        m_physics->Refilter(*this);
    }
}

} // namespace kast
