/*
 * Turns a bone hierarchy and the attachments its slots wear into world-space shapes ready to draw.
 * Bones and slots are built one per data entry in the same order, so an index from the data works
 * on either array. Data flows one way: local bone fields are combined into world matrices, and the
 * shape pass sends each slot's resolved attachment through its bone's stored matrix.
 * UpdateWorldTransform must therefore run after a change to a bone, the position or the scale, and
 * before shapes or bounds are collected. Attachment changes need no such call, since a slot is
 * resolved as soon as its name is set.
 */
#include "platform/anim/skeleton.h"

#include "platform/core/log.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace kast {

namespace {

// Counts steps, not points: a corner emits both ends of its arc, so 7 points, and the whole
// rectangle 28.
constexpr int kCornerSegments = 6;   // per quarter turn of a rounded corner
constexpr int kEllipseSegments = 24; // a circle under uneven scale

Color Multiply(Color x, Color y) {
    return {x.r * y.r, x.g * y.g, x.b * y.b, x.a * y.a};
}

// Affine part of a bone's world transform, applied to shape points.
struct Affine {
    // Columns (a, c) and (b, d) are where the x and y axes land. CollectShapes fills this by
    // position, so the field order matters.
    float a, b, c, d, tx, ty;

    Vec2 Apply(Vec2 p) const { return {a * p.x + b * p.y + tx, c * p.x + d * p.y + ty}; }
    // Negative when the transform mirrors, zero when it flattens shapes to a line or point.
    float Determinant() const { return a * d - b * c; }
    // How much lengths grow on average: exact for a rotation with even scale.
    float LengthScale() const { return std::sqrt(std::fabs(Determinant())); }
    // True when circles stay circles (rotation, mirroring and even scale only).
    bool KeepsCircles() const {
        // Circles survive when both axes keep equal lengths and stay perpendicular. The tolerances
        // are relative, so overall size does not matter: scale (2, 1) gives lengths 2 and 1, a
        // difference of 1 against an allowance of 0.002, and fails.
        float l1 = std::hypot(a, c);
        float l2 = std::hypot(b, d);
        float largest = std::max(l1, l2);
        return std::fabs(l1 - l2) <= 1e-3f * largest && std::fabs(a * b + c * d) <= 1e-3f * l1 * l2;
    }
};

void RoundedRectPoints(const ShapeAttachment& shape, std::vector<Vec2>& out) {
    Vec2 half = shape.size * 0.5f;
    // The radius cannot exceed half the shorter side: a 4 by 2 rectangle with radius 5 gets 1.
    float r = std::clamp(shape.radius, 0.0f, std::min(half.x, half.y));
    out.clear();
    if (r <= 1e-6f) {
        out.insert(out.end(), {{-half.x, -half.y}, {half.x, -half.y}, {half.x, half.y}, {-half.x, half.y}});
    } else {
        // Arc centres, ordered to match the start angles -90, 0, 90 and 180 used below; reordering
        // them would make the outline cross itself.
        const Vec2 corners[4] = {{half.x - r, -half.y + r},
                                 {half.x - r, half.y - r},
                                 {-half.x + r, half.y - r},
                                 {-half.x + r, -half.y + r}};
        for (int corner = 0; corner < 4; ++corner) {
            float start = -90.0f + 90.0f * static_cast<float>(corner);
            for (int i = 0; i <= kCornerSegments; ++i) {
                float angle = (start + 90.0f * static_cast<float>(i) / kCornerSegments) * kDeg2Rad;
                out.push_back(corners[corner] + Vec2{std::cos(angle), std::sin(angle)} * r);
            }
        }
    }
    // Rotation comes before the offset, so the rectangle turns about its own centre and not the
    // bone's origin.
    for (Vec2& p : out) {
        p = p.Rotated(shape.rotation) + shape.center;
    }
}

// The first point replaces the box instead of growing it, so the position a caller seeded it with
// counts only when no point follows.
void Encapsulate(Bounds& box, bool& any, Vec2 p, float pad) {
    Bounds padded = Bounds::FromCenter(p, {pad, pad});
    if (!any) {
        box = padded;
        any = true;
        return;
    }
    box.Encapsulate(padded.min);
    box.Encapsulate(padded.max);
}

} // namespace

// Resets local values only; the world matrix keeps its old pose until UpdateWorldTransform runs.
void Bone::SetToSetupPose() {
    x = data->x;
    y = data->y;
    rotation = data->rotation;
    scaleX = data->scaleX;
    scaleY = data->scaleY;
}

// Angle of the transformed x axis, from -180 to 180 degrees: a = 0, c = 1 gives 90. A negative
// scaleX on an unrotated bone reads as a half turn.
float Bone::WorldRotation() const {
    return std::atan2(c, a) * kRad2Deg;
}

Skeleton::Skeleton(std::shared_ptr<const SkeletonData> data) : m_data(std::move(data)) {
    if (!m_data) {
        log::Error("skeleton made without skeleton data; it draws nothing");
        // Empty data stands in, so the other methods can use m_data without a null check.
        m_data = std::make_shared<const SkeletonData>();
    }
    m_bones.resize(m_data->bones.size());
    for (size_t i = 0; i < m_bones.size(); ++i) {
        // A raw pointer into the shared data, which m_data keeps alive for as long as the skeleton
        // holds it.
        m_bones[i].data = &m_data->bones[i];
        m_bones[i].parent = m_data->bones[i].parent;
    }
    m_slots.resize(m_data->slots.size());
    for (size_t i = 0; i < m_slots.size(); ++i) {
        m_slots[i].data = &m_data->slots[i];
    }
    SetToSetupPose();
    UpdateWorldTransform();
}

Bone* Skeleton::FindBone(std::string_view name) {
    int index = m_data->BoneIndex(name);
    return index < 0 ? nullptr : &m_bones[static_cast<size_t>(index)];
}

Slot* Skeleton::FindSlot(std::string_view name) {
    int index = m_data->SlotIndex(name);
    return index < 0 ? nullptr : &m_slots[static_cast<size_t>(index)];
}

bool Skeleton::SetSkin(std::string_view name) {
    const Skin* skin = m_data->FindSkin(name);
    if (skin == nullptr) {
        log::Warning("skeleton ", m_data->name, ": no skin \"", name, "\"");
        return false;
    }
    SetSkin(*skin);
    return true;
}

// Slots keep their attachment names. A name found in neither this skin nor the default one leaves
// its slot drawing nothing, but it can resolve again after a later skin change.
void Skeleton::SetSkin(const Skin& skin) {
    m_skin = skin;
    // Whatever each slot wears now is looked up again by name in the new skin.
    for (Slot& slot : m_slots) {
        Resolve(slot);
    }
}

// The current skin wins and the default skin fills the gaps, so a skin need only hold what
// differs. An empty name means the slot wears nothing.
const ShapeAttachment* Skeleton::GetAttachment(int slot, std::string_view name) const {
    if (name.empty()) {
        return nullptr;
    }
    if (m_skin) {
        if (const ShapeAttachment* found = m_skin->GetAttachment(slot, name)) {
            return found;
        }
    }
    const Skin* fallback = m_data->DefaultSkin();
    return fallback == nullptr ? nullptr : fallback->GetAttachment(slot, name);
}

// An index out of range is ignored. An unknown name is still stored, with a null attachment.
void Skeleton::SetAttachment(int slot, std::string_view name) {
    if (slot < 0 || static_cast<size_t>(slot) >= m_slots.size()) {
        return;
    }
    Slot& target = m_slots[static_cast<size_t>(slot)];
    if (target.m_attachmentName != name) {
        target.m_attachmentName.assign(name);
    }
    Resolve(target);
}

void Skeleton::Resolve(Slot& slot) const {
    slot.m_attachment = GetAttachment(slot.data->index, slot.m_attachmentName);
}

void Skeleton::SetToSetupPose() {
    SetBonesToSetupPose();
    SetSlotsToSetupPose();
}

void Skeleton::SetBonesToSetupPose() {
    for (Bone& bone : m_bones) {
        bone.SetToSetupPose();
    }
}

void Skeleton::SetSlotsToSetupPose() {
    for (Slot& slot : m_slots) {
        slot.color = slot.data->color;
        SetAttachment(slot.data->index, slot.data->attachment);
    }
}

void Skeleton::UpdateWorldTransform() {
    // Bones come after their parents, so one pass in order is enough.
    for (Bone& bone : m_bones) {
        float radians = bone.rotation * kDeg2Rad;
        float cosine = std::cos(radians);
        float sine = std::sin(radians);
        float la = cosine * bone.scaleX;
        float lb = -sine * bone.scaleY;
        float lc = sine * bone.scaleX;
        float ld = cosine * bone.scaleY;
        // A root bone takes the skeleton's own scale and position as its parent: with scaleX -1
        // and position.x 10, a root at x 1 lands at 9.
        float pa = scaleX;
        float pb = 0.0f;
        float pc = 0.0f;
        float pd = scaleY;
        float px = position.x;
        float py = position.y;
        if (bone.parent >= 0) {
            const Bone& parent = m_bones[static_cast<size_t>(bone.parent)];
            pa = parent.a;
            pb = parent.b;
            pc = parent.c;
            pd = parent.d;
            px = parent.worldX;
            py = parent.worldY;
        }
        bone.a = pa * la + pb * lc;
        bone.b = pa * lb + pb * ld;
        bone.c = pc * la + pd * lc;
        bone.d = pc * lb + pd * ld;
        // The offset goes through the parent's matrix, so it turns and stretches with the parent:
        // under a parent at the origin rotated 90 degrees, (2, 0) becomes (0, 2).
        bone.worldX = pa * bone.x + pb * bone.y + px;
        bone.worldY = pc * bone.x + pd * bone.y + py;
    }
}

// Shapes come out in slot order. Existing elements of `out` are overwritten, so passing the same
// vector each time reuses their point storage.
void Skeleton::CollectShapes(std::vector<SkeletonShape>& out) const {
    size_t count = 0;
    for (const Slot& slot : m_slots) {
        const ShapeAttachment* attachment = slot.m_attachment;
        if (attachment == nullptr) {
            continue;
        }
        Color fill = Multiply(slot.color, attachment->fill);
        Color outline = Multiply(slot.color, attachment->outline);
        bool outlined = attachment->outlineWidth > 0.0f && outline.a > 0.0f;
        if (fill.a <= 0.0f && !outlined) {
            continue;
        }
        const Bone& bone = m_bones[static_cast<size_t>(slot.data->bone)];
        Affine affine{bone.a, bone.b, bone.c, bone.d, bone.worldX, bone.worldY};
        if (count == out.size()) {
            out.emplace_back();
        }
        // A reused element still holds an earlier shape, so every field has to be set again here
        // or in the switch.
        SkeletonShape& shape = out[count++];
        shape.points.clear();
        shape.slot = slot.data->index;
        shape.fill = fill;
        shape.outline = outline;
        // A width has no direction, so uneven scale is averaged: under scale (4, 1) the factor is
        // sqrt(4) = 2.
        shape.outlineWidth = outlined ? attachment->outlineWidth * affine.LengthScale() : 0.0f;
        shape.center = {};
        shape.radius = 0.0f;
        shape.width = 0.0f;

        switch (attachment->type) {
        case ShapeAttachment::Type::Circle:
            if (affine.KeepsCircles()) {
                shape.kind = SkeletonShape::Kind::Circle;
                shape.center = affine.Apply(attachment->center);
                shape.radius = attachment->radius * affine.LengthScale();
            } else {
                shape.kind = SkeletonShape::Kind::Polygon;
                // Points are taken on the circle in bone space and then transformed, which yields
                // the correct ellipse even under skew.
                for (int i = 0; i < kEllipseSegments; ++i) {
                    float angle = 2.0f * kPi * static_cast<float>(i) / kEllipseSegments;
                    Vec2 p = attachment->center + Vec2{std::cos(angle), std::sin(angle)} * attachment->radius;
                    shape.points.push_back(affine.Apply(p));
                }
            }
            break;
        case ShapeAttachment::Type::Rect:
            shape.kind = SkeletonShape::Kind::Polygon;
            RoundedRectPoints(*attachment, shape.points);
            for (Vec2& p : shape.points) {
                p = affine.Apply(p);
            }
            break;
        case ShapeAttachment::Type::Polygon:
        case ShapeAttachment::Type::Line:
            shape.kind = attachment->type == ShapeAttachment::Type::Line ? SkeletonShape::Kind::Line
                                                                         : SkeletonShape::Kind::Polygon;
            shape.width = attachment->width * affine.LengthScale();
            for (Vec2 p : attachment->points) {
                shape.points.push_back(affine.Apply(p));
            }
            break;
        }
        // A mirroring transform reverses the outline; turn it back so the authored winding holds.
        if (shape.kind == SkeletonShape::Kind::Polygon && affine.Determinant() < 0.0f) {
            std::reverse(shape.points.begin(), shape.points.end());
        }
    }
    // Drops elements left from a longer earlier result: if `out` held 5 and 3 slots drew, 3
    // remain.
    out.resize(count);
}

// Although const, this overwrites m_scratch, so calls on one skeleton must not overlap between
// threads. With nothing visible, the box collapses to the skeleton's position.
kast::Bounds Skeleton::Bounds() const {
    CollectShapes(m_scratch);
    return BoundsOf(m_scratch, position);
}

kast::Bounds Skeleton::BoundsOf(const std::vector<SkeletonShape>& shapes, Vec2 fallback) {
    kast::Bounds box{fallback, fallback};
    bool any = false;
    for (const SkeletonShape& shape : shapes) {
        float stroke = shape.outlineWidth * 0.5f;
        if (shape.kind == SkeletonShape::Kind::Circle) {
            Encapsulate(box, any, shape.center, shape.radius + stroke);
            continue;
        }
        // A line extends by the larger of its two half widths: width 4 with outline 6 pads by 3.
        float pad = shape.kind == SkeletonShape::Kind::Line ? std::max(shape.width * 0.5f, stroke) : stroke;
        for (Vec2 p : shape.points) {
            Encapsulate(box, any, p, pad);
        }
    }
    return box;
}

} // namespace kast
