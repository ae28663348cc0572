#pragma once

#include "platform/core/math.h"
#include "platform/core/object.h"

#include <cstdint>
#include <string>
#include <vector>

namespace kast {

class SceneObject;

// A 2D affine map: world = m * local.
struct Affine2 {
    float a = 1, b = 0, c = 0, d = 1; // columns (a, b) and (c, d): x axis and y axis
    float tx = 0, ty = 0;

    Vec2 Apply(Vec2 p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }
    Vec2 ApplyVector(Vec2 v) const { return {a * v.x + c * v.y, b * v.x + d * v.y}; }
    Affine2 operator*(const Affine2& o) const;
    Affine2 Inverse() const;
    static Affine2 Trs(Vec2 t, float degrees, Vec2 s);
};

// Where a scene object sits: local position, rotation (degrees about z, counter-clockwise) and
// scale relative to its parent. World values are derived on demand and cached.
class Transform : public Object {
public:
    explicit Transform(SceneObject& owner) : m_owner(&owner) {}
    Transform(const Transform&) = delete;
    Transform& operator=(const Transform&) = delete;

    SceneObject& gameObject() const { return *m_owner; }

    Vec2 localPosition() const { return m_localPosition; }
    float localRotation() const { return m_localRotation; }
    Vec2 localScale() const { return m_localScale; }
    void SetLocalPosition(Vec2 p);
    void SetLocalRotation(float degrees);
    void SetLocalScale(Vec2 s);

    Vec2 position() const { return WorldMatrix().Apply({}); }
    float rotation() const; // world rotation in degrees
    Vec2 lossyScale() const;
    void SetPosition(Vec2 world);
    void SetRotation(float worldDegrees);
    void Translate(Vec2 worldDelta) { SetPosition(position() + worldDelta); }

    Vec2 TransformPoint(Vec2 local) const { return WorldMatrix().Apply(local); }
    Vec2 InverseTransformPoint(Vec2 world) const { return WorldMatrix().Inverse().Apply(world); }
    Vec2 TransformDirection(Vec2 local) const { return WorldMatrix().ApplyVector(local); }
    const Affine2& WorldMatrix() const;

    Transform* parent() const { return m_parent; }
    // Re-parents this transform; keeps the world pose when `keepWorld` is true.
    void SetParent(Transform* parent, bool keepWorld = true);
    const std::vector<Transform*>& children() const { return m_children; }
    int childCount() const { return static_cast<int>(m_children.size()); }
    Transform* GetChild(int index) const;
    // The first child with this name, or a path "Arm/Hand" through children.
    Transform* Find(const std::string& path) const;
    Transform& root();
    bool IsChildOf(const Transform& other) const;
    int GetSiblingIndex() const;

    // Bumped whenever this transform's world pose may have changed (own or an ancestor's change)
    // since it was last worked out. Physics, which reads the pose when it takes the count,
    // compares it to notice teleports made by game code.
    uint32_t changeCount() const { return m_changeCount; }
    // Writes a world pose computed by physics without it counting as a teleport. A drop moves
    // thousands of these a step: one at the root of its objects that keeps its angle, with its
    // children told already, only takes the new place.
    void SetWorldPoseFromPhysics(Vec2 position, float degrees) {
        if (m_parent == nullptr && !m_worldDirty && m_childrenWaiting && degrees == m_localRotation) {
            m_localPosition = position;
            m_localRotation = degrees;
            ++m_changeCount;
            m_world.tx = position.x;
            m_world.ty = position.y;
            return;
        }
        SetWorldPoseFromPhysicsSlowly(position, degrees);
    }
    // A pass over many transforms asks for the fields it reads (the change count) or writes (the
    // pose, from the parent to the change count, which lie together) a few transforms ahead.
    void PrefetchChangeCount() const { __builtin_prefetch(&m_changeCount); }
    void PrefetchPose() const {
        __builtin_prefetch(&m_parent);
        __builtin_prefetch(&m_changeCount);
    }

private:
    friend class SceneObject;
    friend class World;
    void MarkDirty();
    void SetWorldPoseFromPhysicsSlowly(Vec2 position, float degrees);
    // The world pose is worked out.
    void Settled() const;
    void DetachFromParent();

    SceneObject* m_owner;
    Transform* m_parent = nullptr;
    std::vector<Transform*> m_children;
    Vec2 m_localPosition;
    float m_localRotation = 0.0f;
    Vec2 m_localScale{1.0f, 1.0f};
    mutable Affine2 m_world;
    mutable bool m_worldDirty = true;
    mutable bool m_childrenWaiting = false; // every child's world pose is still to be worked out
    uint32_t m_changeCount = 1;
};

} // namespace kast
