#pragma once

#include "platform/anim/skin.h"
#include "platform/core/math.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

// Skeleton files (content/skeletons/*.json). Units are world units, y up, angles in degrees
// counter-clockwise, colours "#RRGGBB" or "#RRGGBBAA". Keys not listed are an error ("comment" is
// allowed anywhere), so a typo never goes unnoticed.
//
// {
//   "name": "hero",                                       optional, defaults to the file name
//   "bones": [                                            parents before children; list order
//     {"name": "root"},
//     {"name": "body", "parent": "root", "x": 0, "y": 0.4, "rotation": 0,
//      "scaleX": 1, "scaleY": 1, "length": 0.3}           all but "name" optional
//   ],
//   "slots": [                                            list order is draw order, back to front
//     {"name": "torso", "bone": "body", "attachment": "torso", "color": "#FFFFFF"}
//   ],                                                    "attachment" absent or null: empty slot
//   "skins": {                                            skin -> slot -> attachment name -> shape
//     "default": {"torso": {"torso": {"type": "rect", "center": [0, 0.15], "size": [0.3, 0.4],
//                 "radius": 0.05, "rotation": 0, "fill": "#3366CC",
//                 "outline": "#102040", "outlineWidth": 0.02}}}
//   },
//   "animations": {
//     "walk": {
//       "duration": 0.8,                                  optional: else the last key or event time
//       "bones": {"body": {
//         "rotate":    [{"time": 0, "value": 5, "curve": "ease"}, ...],   degrees added to setup
//         "translate": [{"time": 0, "x": 0, "y": 0.05}, ...],             added to setup position
//         "scale":     [{"time": 0, "x": 1, "y": 1}, ...]                 multiplies setup scale
//       }},
//       "slots": {"eyes": {
//         "attachment": [{"time": 0, "name": "eyes_shut"}, {"time": 0.1, "name": null}],  null hides
//         "color":      [{"time": 0, "color": "#FFFFFF"}, {"time": 0.2, "color": "#FFFFFF00"}]
//       }},
//       "events": [{"name": "hit", "time": 0.3, "int": 1, "float": 0.5, "string": "left"}]
//     }
//   }
// }
//
// Shapes ("type"): "polygon" {"points": [[x, y], ...]} at least 3; "circle" {"center", "radius"};
// "rect" {"center", "size", "rotation", "radius": corner radius, half the shorter side makes a
// capsule}; "line" {"points": at least 2, "width"}. Every shape takes "fill" (default white) and
// an optional "outline" colour with "outlineWidth" (default 0.02). Shape coordinates are in the
// bone's space.
// Keys: "time" in seconds from the start, not decreasing along a list; "curve" ("linear" default,
// "stepped", "ease") shapes the way from this key to the next. Before the first key a timeline
// holds the first key's value (an attachment timeline leaves the slot as it was), after the last
// key the last one's.
namespace kast {

// A bone's setup pose: its place in its parent's space.
struct BoneData {
    std::string name;
    int index = 0;
    int parent = -1; // index of the parent bone, -1 for a bone on the skeleton's root
    float x = 0.0f;
    float y = 0.0f;
    float rotation = 0.0f; // degrees counter-clockwise
    float scaleX = 1.0f;
    float scaleY = 1.0f;
    float length = 0.0f; // along the bone's x axis; for tools, nothing draws it
};

// A place where one attachment at a time is drawn, carried by a bone. Slots draw in index order.
struct SlotData {
    std::string name;
    int index = 0;
    int bone = 0;
    std::string attachment; // attachment name worn in the setup pose; empty for none
    Color color;            // multiplies the attachment's colours
};

// A shape drawn for a slot, in the space of the slot's bone.
struct ShapeAttachment {
    enum class Type { Polygon, Circle, Rect, Line };

    std::string name;
    Type type = Type::Polygon;
    std::vector<Vec2> points; // Polygon: the outline (3 or more); Line: the strip (2 or more)
    Vec2 center;              // Circle, Rect
    float radius = 0.0f;      // Circle: radius; Rect: corner radius, at most half the shorter side
    Vec2 size;                // Rect: width and height
    float rotation = 0.0f;    // Rect: degrees counter-clockwise about its centre
    float width = 0.0f;       // Line: stroke width
    Color fill;               // Line: the stroke colour
    Color outline;
    float outlineWidth = 0.0f; // 0: no outline
};

// A named animation event at a time, with the values the author attached to it.
struct SkeletonEvent {
    std::string name;
    float time = 0.0f; // seconds from the start of the animation
    int intValue = 0;
    float floatValue = 0.0f;
    std::string stringValue;
};

// One animation of a skeleton: bone and slot timelines and events over `duration` seconds.
struct SkeletonAnimation {
    enum class Curve { Linear, Stepped, Ease }; // from a key to the next one

    // Rotate keys use `x` for the angle; translate and scale keys use both.
    struct BoneKey {
        float time = 0.0f;
        float x = 0.0f;
        float y = 0.0f;
        Curve curve = Curve::Linear;
    };
    struct ColorKey {
        float time = 0.0f;
        Color color;
        Curve curve = Curve::Linear;
    };
    struct AttachmentKey {
        float time = 0.0f;
        std::string name; // empty hides the slot
    };
    struct BoneTimeline {
        int bone = 0;
        std::vector<BoneKey> rotate;    // degrees added to the setup rotation
        std::vector<BoneKey> translate; // added to the setup position
        std::vector<BoneKey> scale;     // multiplies the setup scale
    };
    struct SlotTimeline {
        int slot = 0;
        std::vector<AttachmentKey> attachment;
        std::vector<ColorKey> color; // replaces the setup colour
    };

    std::string name;
    float duration = 0.0f; // seconds; events and keys all lie in 0..duration
    std::vector<BoneTimeline> bones;
    std::vector<SlotTimeline> slots;
    std::vector<SkeletonEvent> events; // by time, ties in file order
};

// Everything a skeleton file holds, shared read-only by every skeleton made from it.
struct SkeletonData {
    std::string name;
    std::vector<BoneData> bones;
    std::vector<SlotData> slots;
    std::vector<Skin> skins;
    std::vector<SkeletonAnimation> animations;

    // Lookups by name; nullptr or -1 when there is none.
    const BoneData* FindBone(std::string_view boneName) const;
    const SlotData* FindSlot(std::string_view slotName) const;
    const Skin* FindSkin(std::string_view skinName) const;
    const SkeletonAnimation* FindAnimation(std::string_view animationName) const;
    int BoneIndex(std::string_view boneName) const;
    int SlotIndex(std::string_view slotName) const;
    // The skin named "default", looked in when the skeleton's own skin lacks an attachment.
    const Skin* DefaultSkin() const { return FindSkin("default"); }

    // Reads a skeleton file. On failure returns nullptr, logs an error and, when `error` is given,
    // puts there a message that names the file and the element at fault
    // ("hero.json: animations.walk.bones.arm: unknown bone \"arm\"").
    static std::shared_ptr<const SkeletonData> LoadFile(const std::string& path,
                                                        std::string* error = nullptr);
    // Same from text; `source` names it in messages and is the default skeleton name.
    static std::shared_ptr<const SkeletonData> Parse(std::string_view json, std::string_view source,
                                                     std::string* error = nullptr);
};

} // namespace kast
