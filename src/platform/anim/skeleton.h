#pragma once

#include "platform/anim/skeleton_data.h"
#include "platform/core/math.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kast {

// A bone of a posed skeleton. The local pose is what animations write; the world affine is
// derived from it by Skeleton::UpdateWorldTransform.
struct Bone {
    const BoneData* data = nullptr;
    int parent = -1;

    // Local pose in the parent's space (degrees, world units).
    float x = 0.0f;
    float y = 0.0f;
    float rotation = 0.0f;
    float scaleX = 1.0f;
    float scaleY = 1.0f;

    // Bone space to skeleton space: p' = [a b; c d] p + (worldX, worldY). Includes the skeleton's
    // position and scale.
    float a = 1.0f;
    float b = 0.0f;
    float c = 0.0f;
    float d = 1.0f;
    float worldX = 0.0f;
    float worldY = 0.0f;

    void SetToSetupPose();
    Vec2 LocalToWorld(Vec2 p) const { return {a * p.x + b * p.y + worldX, c * p.x + d * p.y + worldY}; }
    Vec2 WorldPosition() const { return {worldX, worldY}; }
    // Direction of the bone's x axis in skeleton space, degrees counter-clockwise.
    float WorldRotation() const;
};

// A slot of a posed skeleton: its colour and the attachment it wears now.
struct Slot {
    const SlotData* data = nullptr;
    Color color;

    // Name the slot wears, looked up in the skin; empty for none. The attachment is null when the
    // name is empty or the skin (and the default skin) has nothing of that name for this slot.
    const std::string& AttachmentName() const { return m_attachmentName; }
    const ShapeAttachment* Attachment() const { return m_attachment; }

private:
    friend class Skeleton;
    std::string m_attachmentName;
    const ShapeAttachment* m_attachment = nullptr;
};

// One shape ready to draw, in skeleton space (x right, y up, world units, the skeleton's position
// and scale applied), with its final colours.
struct SkeletonShape {
    enum class Kind { Polygon, Circle, Line };

    Kind kind = Kind::Polygon;
    std::vector<Vec2> points; // Polygon: outline, in the authored winding; Line: the strip
    Vec2 center;              // Circle
    float radius = 0.0f;      // Circle
    float width = 0.0f;       // Line: stroke width
    Color fill;               // Line: stroke colour
    Color outline;
    float outlineWidth = 0.0f; // 0: no outline; a polygon's outline is closed
    int slot = -1;             // index of the slot it was drawn for
};

// A posed instance of skeleton data: what one hero, enemy or chest looks like this frame.
// The pose is written by an AnimationState (or by hand), then UpdateWorldTransform derives the
// world transforms that CollectShapes and Bounds read.
class Skeleton {
public:
    // Null data is logged and gives an empty skeleton that draws nothing.
    explicit Skeleton(std::shared_ptr<const SkeletonData> data);

    Vec2 position;       // where the root sits, world units
    float scaleX = 1.0f; // of the whole skeleton; its sign is the facing
    float scaleY = 1.0f;

    const SkeletonData& Data() const { return *m_data; }
    const std::shared_ptr<const SkeletonData>& SharedData() const { return m_data; }

    std::vector<Bone>& Bones() { return m_bones; }
    const std::vector<Bone>& Bones() const { return m_bones; }
    std::vector<Slot>& Slots() { return m_slots; }
    const std::vector<Slot>& Slots() const { return m_slots; }
    Bone* FindBone(std::string_view name);
    Slot* FindSlot(std::string_view name);

    // Wears the data's skin `name`; false (logged, skin unchanged) when there is none.
    bool SetSkin(std::string_view name);
    // Wears a copy of `skin`, typically a combined one ("new-skin" plus named parts).
    void SetSkin(const Skin& skin);
    // The skin worn, nullptr before any.
    const Skin* GetSkin() const { return m_skin ? &*m_skin : nullptr; }
    // A skin of the data by name, for combining.
    const Skin* FindSkin(std::string_view name) const { return m_data->FindSkin(name); }

    // Looks `name` up for `slot` in the worn skin, then in the data's default skin.
    const ShapeAttachment* GetAttachment(int slot, std::string_view name) const;
    // Makes `slot` wear `name` (empty hides it). Out-of-range slots are ignored.
    void SetAttachment(int slot, std::string_view name);

    void SetToSetupPose();
    void SetBonesToSetupPose();
    // Setup colours and setup attachments, resolved through the skin worn now.
    void SetSlotsToSetupPose();

    // Derives every bone's world affine from the local poses, the position and the scale.
    void UpdateWorldTransform();

    // Fills `out` with one shape per visible attachment, in draw order (its old contents are
    // replaced; their storage is reused). Reads the world transforms of the last update.
    void CollectShapes(std::vector<SkeletonShape>& out) const;
    // Box around the visible shapes (outlines and stroke widths included); an empty box at
    // `position` when nothing is visible.
    kast::Bounds Bounds() const;
    static kast::Bounds BoundsOf(const std::vector<SkeletonShape>& shapes, Vec2 fallback);

private:
    std::shared_ptr<const SkeletonData> m_data;
    std::vector<Bone> m_bones;
    std::vector<Slot> m_slots;
    std::optional<Skin> m_skin;
    mutable std::vector<SkeletonShape> m_scratch; // for Bounds

    void Resolve(Slot& slot) const;
};

} // namespace kast
