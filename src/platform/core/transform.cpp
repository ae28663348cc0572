/*
 * Keeps a tree of 2D poses stored as local position, rotation and scale, and works out each world
 * matrix only when it is asked for. A setter changes the local value and calls MarkDirty, which
 * passes the news down the subtree; WorldMatrix later rebuilds from the parent's matrix and caches
 * the result. MarkDirty and Settled together maintain m_childrenWaiting, which lets repeated moves
 * skip children that are already dirty.
 */
#include "platform/core/transform.h"

#include "platform/core/scene_object.h"

#include <algorithm>
#include <string>

namespace kast {

// The product applies o first and this matrix second, so parent * local takes a point from local
// space to the parent's.
Affine2 Affine2::operator*(const Affine2& o) const {
    Affine2 r;
    r.a = a * o.a + c * o.b;
    r.b = b * o.a + d * o.b;
    r.c = a * o.c + c * o.d;
    r.d = b * o.c + d * o.d;
    r.tx = a * o.tx + c * o.ty + tx;
    r.ty = b * o.tx + d * o.ty + ty;
    return r;
}

Affine2 Affine2::Inverse() const {
    float det = a * d - b * c;
    if (std::fabs(det) < 1e-12f) {
        // A zero scale collapses everything to the origin; map back to it rather than to infinity.
        Affine2 r;
        r.a = r.d = 0;
        r.tx = r.ty = 0;
        return r;
    }
    float inv = 1.0f / det;
    Affine2 r;
    r.a = d * inv;
    r.b = -b * inv;
    r.c = -c * inv;
    r.d = a * inv;
    // Undoes the translation in the inverted axes: scale 2 with shift 10 gives a = 0.5 and tx =
    // -5, so 14 maps back to 2.
    r.tx = -(r.a * tx + r.c * ty);
    r.ty = -(r.b * tx + r.d * ty);
    return r;
}

// Scales first, then rotates, then moves: with 90 degrees and scale (2, 1), the point (1, 0) lands
// at about t + (0, 2).
Affine2 Affine2::Trs(Vec2 t, float degrees, Vec2 s) {
    float rad = degrees * kDeg2Rad;
    float cs = std::cos(rad);
    float sn = std::sin(rad);
    Affine2 m;
    m.a = cs * s.x;
    m.b = sn * s.x;
    m.c = -sn * s.y;
    m.d = cs * s.y;
    m.tx = t.x;
    m.ty = t.y;
    return m;
}

void Transform::SetLocalPosition(Vec2 p) {
    m_localPosition = p;
    MarkDirty();
}

void Transform::SetLocalRotation(float degrees) {
    m_localRotation = degrees;
    MarkDirty();
}

void Transform::SetLocalScale(Vec2 s) {
    m_localScale = s;
    MarkDirty();
}

// A plain sum up the chain, not wrapped at 360: 200 under 200 gives 400.
float Transform::rotation() const {
    float r = m_localRotation;
    for (Transform* p = m_parent; p != nullptr; p = p->m_parent) {
        r += p->m_localRotation;
    }
    return r;
}

// Multiplies axis by axis and ignores the rotations between levels, so the skew of a turned child
// under an unevenly scaled parent does not show here.
Vec2 Transform::lossyScale() const {
    Vec2 s = m_localScale;
    for (Transform* p = m_parent; p != nullptr; p = p->m_parent) {
        s = {s.x * p->m_localScale.x, s.y * p->m_localScale.y};
    }
    return s;
}

void Transform::SetPosition(Vec2 world) {
    m_localPosition = m_parent != nullptr ? m_parent->WorldMatrix().Inverse().Apply(world) : world;
    MarkDirty();
}

void Transform::SetRotation(float worldDegrees) {
    m_localRotation = worldDegrees - (m_parent != nullptr ? m_parent->rotation() : 0.0f);
    MarkDirty();
}

void Transform::SetWorldPoseFromPhysicsSlowly(Vec2 position, float degrees) {
    // SetPosition and SetRotation at once: the children hear of it once. The world pose is known
    // here, so it is kept rather than worked out again: a body written back stays looked at.
    if (m_parent != nullptr) {
        const Affine2& parent = m_parent->WorldMatrix();
        m_localPosition = parent.Inverse().Apply(position);
        m_localRotation = degrees - m_parent->rotation();
        // MarkDirty has to run before the matrix is stored: it tells the children and sets this
        // transform's dirty flag, which Settled then clears. In the other order the new matrix
        // would count as stale.
        MarkDirty();
        m_world = parent * Affine2::Trs(m_localPosition, m_localRotation, m_localScale);
        Settled();
    } else {
        // A body that does not turn keeps its axes.
        const bool turned = m_worldDirty || degrees != m_localRotation;
        m_localPosition = position;
        m_localRotation = degrees;
        MarkDirty();
        // A matrix that was already dirty may hold an old scale, so it is rebuilt even when the
        // angle is unchanged. The flag had to be read before MarkDirty set it.
        if (turned) {
            m_world = Affine2::Trs(m_localPosition, m_localRotation, m_localScale);
        } else {
            m_world.tx = position.x;
            m_world.ty = position.y;
        }
        Settled();
    }
}

const Affine2& Transform::WorldMatrix() const {
    if (m_worldDirty) {
        Affine2 local = Affine2::Trs(m_localPosition, m_localRotation, m_localScale);
        m_world = m_parent != nullptr ? m_parent->WorldMatrix() * local : local;
        Settled();
    }
    return m_world;
}

// m_childrenWaiting promises that every child is dirty. This one no longer is, so the parent must
// visit its children again on its next change.
void Transform::Settled() const {
    m_worldDirty = false;
    if (m_parent != nullptr) {
        m_parent->m_childrenWaiting = false;
    }
}

void Transform::MarkDirty() {
    m_worldDirty = true;
    // A descendant skipped below because it is already dirty does not count the further move.
    ++m_changeCount;
    // A child still waiting to be worked out has been told already, and so have its own: a pose is
    // only ever worked out after its parent's. A drop's hidden looks move with it at no cost.
    if (m_childrenWaiting) {
        return;
    }
    for (Transform* child : m_children) {
        if (!child->m_worldDirty) {
            child->MarkDirty();
        }
    }
    m_childrenWaiting = true;
}

void Transform::DetachFromParent() {
    if (m_parent == nullptr) {
        return;
    }
    auto& siblings = m_parent->m_children;
    siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
    m_parent = nullptr;
}

void Transform::SetParent(Transform* parent, bool keepWorld) {
    // Refusing itself and its own descendants keeps the tree free of cycles, which would make the
    // upward loops run forever.
    if (parent == m_parent || parent == this || (parent != nullptr && parent->IsChildOf(*this))) {
        return;
    }
    // Read while the old parent is still linked, since rotation() walks the current chain.
    Vec2 worldPos = position();
    float worldRot = rotation();
    DetachFromParent();
    m_parent = parent;
    if (parent != nullptr) {
        parent->m_children.push_back(this);
        // The flag survives only if the newcomer is dirty too; otherwise the parent's next move
        // would skip a child whose matrix looks fresh.
        parent->m_childrenWaiting = parent->m_childrenWaiting && m_worldDirty;
    }
    // Only position and rotation are kept; the local scale stays as it is, so the world size can
    // change with the new parent.
    if (keepWorld) {
        SetPosition(worldPos);
        SetRotation(worldRot);
    } else {
        MarkDirty();
    }
    // Comes last because the owner reads the new parent to work out its activity.
    m_owner->OnParentChanged();
}

Transform* Transform::GetChild(int index) const {
    if (index < 0 || index >= static_cast<int>(m_children.size())) {
        return nullptr;
    }
    return m_children[static_cast<size_t>(index)];
}

Transform* Transform::Find(const std::string& path) const {
    size_t slash = path.find('/');
    std::string head = path.substr(0, slash);
    for (Transform* child : m_children) {
        if (child->gameObject().name == head) {
            if (slash == std::string::npos) {
                return child;
            }
            // A failed deeper search moves on to the next sibling of the same name: for
            // "arm/hand", a second "arm" is tried if the first has no "hand".
            if (Transform* deeper = child->Find(path.substr(slash + 1))) {
                return deeper;
            }
        }
    }
    return nullptr;
}

Transform& Transform::root() {
    Transform* t = this;
    while (t->m_parent != nullptr) {
        t = t->m_parent;
    }
    return *t;
}

// The walk starts at this transform, so it counts as a child of itself.
bool Transform::IsChildOf(const Transform& other) const {
    for (const Transform* t = this; t != nullptr; t = t->m_parent) {
        if (t == &other) {
            return true;
        }
    }
    return false;
}

int Transform::GetSiblingIndex() const {
    if (m_parent == nullptr) {
        return 0;
    }
    auto& s = m_parent->m_children;
    return static_cast<int>(std::find(s.begin(), s.end(), this) - s.begin());
}

} // namespace kast
