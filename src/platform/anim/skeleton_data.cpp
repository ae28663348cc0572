/*
 * Turns the JSON text of a skeleton into a SkeletonData, and refuses the whole document at its
 * first fault. LoadFile reads the file's text and passes it to Parse, which builds the JSON tree
 * and lets a Loader walk it section by section into a fresh SkeletonData. The Loader's helpers
 * write through reference parameters and pass false up the call chain, while the text they record
 * is what Parse checks to decide success. Bones, slots, skins and animations must be read in that
 * order, because later sections name elements of earlier ones and the names are turned into
 * indices on the spot.
 */
#include "platform/anim/skeleton_data.h"

#include "platform/core/json_text.h"
#include "platform/core/log.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <initializer_list>
#include <limits>
#include <nlohmann/json.hpp>
#include <sstream>

namespace kast {

namespace {

using Json = nlohmann::json;
using Curve = SkeletonAnimation::Curve;

// Used for a shape that gives an "outline" colour but no "outlineWidth". A shape without an
// outline never receives it.
constexpr float kDefaultOutlineWidth = 0.02f;

std::string Quoted(std::string_view text) {
    return "\"" + std::string(text) + "\"";
}

// Reads one skeleton document. Every Read* returns false after recording the first fault, with
// `where` naming the element ("bones[2] \"arm\"", "animations.walk.events[0]").
class Loader {
public:
    // One Loader serves one document: the recorded error is never reset, so a second document read
    // with it would inherit the first one's fault.
    explicit Loader(std::string_view source) : m_source(source) {}

    // Empty as long as nothing has failed. Parse tests this rather than the result of
    // ReadDocument, so each failing path has to go through Fail to be noticed.
    const std::string& Error() const { return m_error; }

    // Returns false in every case, so callers can write "return Fail(...)" or "condition ||
    // Fail(...)". Only the first message is kept, since a later one could be a mere consequence of
    // it. A full message reads like: hero.json: bones[2] "arm": missing "name".
    bool Fail(const std::string& where, const std::string& what) {
        if (m_error.empty()) {
            m_error = m_source + ": " + where + ": " + what;
        }
        return false;
    }

    bool ReadDocument(const Json& root, SkeletonData& data) {
        if (!root.is_object()) {
            return Fail("top level", "expected an object");
        }
        // Keys are checked before any value is read, so a misspelt section such as "animation" is
        // reported instead of being taken for an absent optional section.
        if (!CheckKeys(root, "top level", {"name", "bones", "slots", "skins", "animations"})) {
            return false;
        }
        // The default goes in first and the optional read then overwrites it, so a document
        // without "name" is called after its source.
        data.name = DefaultName();
        if (!ReadString(root, "name", data.name, "top level", false)) {
            return false;
        }
        // The order matters: a slot looks up its bone, a skin looks up its slots, and an animation
        // looks up both. The && chain stops at the first section that fails, leaving the data
        // partly filled; Parse then drops it.
        return ReadBones(root, data) && ReadSlots(root, data) && ReadSkins(root, data) &&
               ReadAnimations(root, data);
    }

private:
    // Starts each error message and also supplies the default skeleton name.
    std::string m_source;
    std::string m_error;

    // The file name without its folder and extension.
    std::string DefaultName() const {
        // The folder is cut off before the dot is searched, so a dot in a folder name does no
        // harm: "v1.2/hero" gives "hero". Both slash styles count as separators.
        std::string_view name = m_source;
        if (size_t slash = name.find_last_of("/\\"); slash != std::string_view::npos) {
            name.remove_prefix(slash + 1);
        }
        // Only the last extension goes: "hero.boss.json" becomes "hero.boss". A dot in first place
        // is kept, as cutting there would leave an empty name, so ".json" stays ".json".
        if (size_t dot = name.rfind('.'); dot != std::string_view::npos && dot > 0) {
            name = name.substr(0, dot);
        }
        return std::string(name);
    }

    // Returns nullptr only when the key is absent. A key whose value is null gives a pointer to
    // that null, which readers then refuse unless they accept null. The pointer refers into the
    // parsed tree and must not outlive it.
    static const Json* Member(const Json& object, const char* key) {
        auto it = object.find(key);
        return it == object.end() ? nullptr : &*it;
    }

    // Refuses any key outside the allowed list, so a typo in an optional key fails the load
    // instead of silently leaving the default. "comment" is accepted with any value and ignored.
    // Objects whose keys are names, such as "skins" or an animation's "bones", are not passed
    // through here, so "comment" would be taken as a name there.
    bool CheckKeys(const Json& object, const std::string& where,
                   std::initializer_list<std::string_view> allowed) {
        for (auto it = object.begin(); it != object.end(); ++it) {
            const std::string& key = it.key();
            if (key != "comment" && std::find(allowed.begin(), allowed.end(), key) == allowed.end()) {
                return Fail(where, "unknown key " + Quoted(key));
            }
        }
        return true;
    }

    bool ExpectObject(const Json& value, const std::string& where) {
        return value.is_object() || Fail(where, "expected an object");
    }

    bool ExpectArray(const Json& value, const std::string& where) {
        return value.is_array() || Fail(where, "expected a list");
    }

    // Absent keys leave `out` alone unless `required`.
    bool ReadFloat(const Json& object, const char* key, float& out, const std::string& where, bool required) {
        const Json* value = Member(object, key);
        if (value == nullptr) {
            return !required || Fail(where, "missing " + Quoted(key));
        }
        if (!value->is_number()) {
            return Fail(where, Quoted(key) + " must be a number");
        }
        // Read as double so that the range is tested before narrowing to float. A value of 1e9
        // passes and 5e9 is refused; the field keeps its earlier value on refusal.
        double number = value->get<double>();
        if (!std::isfinite(number) || std::fabs(number) > 1e9) {
            return Fail(where, Quoted(key) + " is out of range");
        }
        out = static_cast<float>(number);
        return true;
    }

    // With `nullable`, null reads as an empty string.
    bool ReadString(const Json& object, const char* key, std::string& out, const std::string& where,
                    bool required, bool nullable = false) {
        const Json* value = Member(object, key);
        if (value == nullptr) {
            return !required || Fail(where, "missing " + Quoted(key));
        }
        // Null is how a document says "no attachment", both in a slot's setup and in an attachment
        // key. Without the flag, null is refused like any other value that is not a string.
        if (nullable && value->is_null()) {
            out.clear();
            return true;
        }
        if (!value->is_string()) {
            return Fail(where, Quoted(key) + (nullable ? " must be a string or null" : " must be a string"));
        }
        out = value->get<std::string>();
        return true;
    }

    // A name is required and must not be empty, because other sections refer to elements by it and
    // an empty bone "parent" already means no parent.
    bool ReadName(const Json& object, std::string& out, const std::string& where) {
        if (!ReadString(object, "name", out, where, true)) {
            return false;
        }
        return !out.empty() || Fail(where, "\"name\" is empty");
    }

    bool ReadColor(const Json& object, const char* key, Color& out, const std::string& where, bool required) {
        const Json* value = Member(object, key);
        if (value == nullptr) {
            return !required || Fail(where, "missing " + Quoted(key));
        }
        // The type test comes first because asking the JSON library for a string from another kind
        // of value throws, and faults here are meant to end in Fail.
        if (!value->is_string() || !Color::FromHex(value->get<std::string>().c_str(), out)) {
            return Fail(where, Quoted(key) + " must be a colour \"#RRGGBB\" or \"#RRGGBBAA\"");
        }
        return true;
    }

    bool ReadPoint(const Json& value, Vec2& out, const std::string& where, const std::string& what) {
        // Size and types are settled before the elements are read, since converting a value that
        // is not a number would throw. Exactly two entries are accepted: [1, 2, 3] fails.
        if (!value.is_array() || value.size() != 2 || !value[0].is_number() || !value[1].is_number()) {
            return Fail(where, what + " must be a pair of numbers [x, y]");
        }
        out = {value[0].get<float>(), value[1].get<float>()};
        if (!std::isfinite(out.x) || !std::isfinite(out.y)) {
            return Fail(where, what + " is out of range");
        }
        return true;
    }

    bool ReadVec2(const Json& object, const char* key, Vec2& out, const std::string& where, bool required) {
        const Json* value = Member(object, key);
        if (value == nullptr) {
            return !required || Fail(where, "missing " + Quoted(key));
        }
        return ReadPoint(*value, out, where, Quoted(key));
    }

    // The minimum comes from the shape type: 3 points for a polygon, 2 for a line. Any earlier
    // contents are replaced, and a bad pair is reported with its own index, such as points[4].
    bool ReadPoints(const Json& object, std::vector<Vec2>& out, const std::string& where, size_t minimum) {
        const Json* value = Member(object, "points");
        if (value == nullptr) {
            return Fail(where, "missing \"points\"");
        }
        if (!value->is_array() || value->size() < minimum) {
            return Fail(where,
                        "\"points\" must be a list of at least " + std::to_string(minimum) + " [x, y] pairs");
        }
        out.resize(value->size());
        for (size_t i = 0; i < value->size(); ++i) {
            if (!ReadPoint((*value)[i], out[i], where, "points[" + std::to_string(i) + "]")) {
                return false;
            }
        }
        return true;
    }

    bool ReadCurve(const Json& key, Curve& out, const std::string& where) {
        // Filled in before the optional read, so a key without "curve" is linear. An explicit
        // empty string is not the same as leaving it out and is refused as unknown.
        std::string name = "linear";
        if (!ReadString(key, "curve", name, where, false)) {
            return false;
        }
        if (name == "linear") {
            out = Curve::Linear;
        } else if (name == "stepped") {
            out = Curve::Stepped;
        } else if (name == "ease") {
            out = Curve::Ease;
        } else {
            return Fail(where, "unknown curve " + Quoted(name) + " (linear, stepped or ease)");
        }
        return true;
    }

    // Unlike the other sections, bones are mandatory and the list must not be empty. Each bone is
    // added to the data as soon as it is complete, which is what lets the next ones find it as a
    // parent.
    bool ReadBones(const Json& root, SkeletonData& data) {
        const Json* bones = Member(root, "bones");
        if (bones == nullptr || !bones->is_array() || bones->empty()) {
            return Fail("bones", "expected a list of at least one bone");
        }
        for (size_t i = 0; i < bones->size(); ++i) {
            const Json& item = (*bones)[i];
            std::string where = "bones[" + std::to_string(i) + "]";
            if (!ExpectObject(item, where)) {
                return false;
            }
            BoneData bone;
            // The list index equals the bone's place in data.bones, because each entry is either
            // added or ends the load. BoneIndex relies on this stored number.
            bone.index = static_cast<int>(i);
            // The name is read before the other keys are checked, so that later messages can show
            // it next to the index.
            if (!ReadName(item, bone.name, where)) {
                return false;
            }
            where += " " + Quoted(bone.name);
            if (!CheckKeys(item, where,
                           {"name", "parent", "x", "y", "rotation", "scaleX", "scaleY", "length"})) {
                return false;
            }
            // Names must be unique since timelines, slots and parents refer to bones by name, and
            // a lookup would only ever reach the first of two.
            if (data.FindBone(bone.name) != nullptr) {
                return Fail(where, "a second bone with this name");
            }
            std::string parent;
            if (!ReadString(item, "parent", parent, where, false)) {
                return false;
            }
            if (!parent.empty()) {
                // Only bones read so far can be found, so a parent's index is below its child's:
                // bone 3 may hang on 0, 1 or 2. This also rules out cycles and a bone that is its
                // own parent, and lets the list be walked front to back with parents done first.
                bone.parent = data.BoneIndex(parent);
                if (bone.parent < 0) {
                    return Fail(where,
                                "unknown parent " + Quoted(parent) + " (parents come before their children)");
                }
            }
            if (!ReadFloat(item, "x", bone.x, where, false) || !ReadFloat(item, "y", bone.y, where, false) ||
                !ReadFloat(item, "rotation", bone.rotation, where, false) ||
                !ReadFloat(item, "scaleX", bone.scaleX, where, false) ||
                !ReadFloat(item, "scaleY", bone.scaleY, where, false) ||
                !ReadFloat(item, "length", bone.length, where, false)) {
                return false;
            }
            data.bones.push_back(std::move(bone));
        }
        return true;
    }

    bool ReadSlots(const Json& root, SkeletonData& data) {
        const Json* slots = Member(root, "slots");
        // A missing section is valid and leaves the list empty. Any skin or animation that then
        // names a slot will fail its lookup.
        if (slots == nullptr) {
            return true;
        }
        if (!ExpectArray(*slots, "slots")) {
            return false;
        }
        for (size_t i = 0; i < slots->size(); ++i) {
            const Json& item = (*slots)[i];
            std::string where = "slots[" + std::to_string(i) + "]";
            if (!ExpectObject(item, where)) {
                return false;
            }
            SlotData slot;
            slot.index = static_cast<int>(i);
            if (!ReadName(item, slot.name, where)) {
                return false;
            }
            where += " " + Quoted(slot.name);
            if (!CheckKeys(item, where, {"name", "bone", "attachment", "color"})) {
                return false;
            }
            // Skins and slot timelines refer to slots by name, so a second slot of the same name
            // could never be reached.
            if (data.FindSlot(slot.name) != nullptr) {
                return Fail(where, "a second slot with this name");
            }
            std::string bone;
            if (!ReadString(item, "bone", bone, where, true)) {
                return false;
            }
            // The name is resolved once, here, and kept as an index. The bone must exist, as bones
            // are complete by now.
            slot.bone = data.BoneIndex(bone);
            if (slot.bone < 0) {
                return Fail(where, "unknown bone " + Quoted(bone));
            }
            // The setup attachment may be null or absent. Its name is not checked against the
            // skins, which are read later, so a name that no skin holds does not fail the load.
            if (!ReadString(item, "attachment", slot.attachment, where, false, true) ||
                !ReadColor(item, "color", slot.color, where, false)) {
                return false;
            }
            data.slots.push_back(std::move(slot));
        }
        return true;
    }

    bool ReadSkins(const Json& root, SkeletonData& data) {
        const Json* skins = Member(root, "skins");
        if (skins == nullptr) {
            return true;
        }
        if (!ExpectObject(*skins, "skins")) {
            return false;
        }
        // The JSON library keeps object keys sorted, so skins are stored in order of name and not
        // in the order written. The same holds for animations and their timelines.
        for (auto skinIt = skins->begin(); skinIt != skins->end(); ++skinIt) {
            std::string skinWhere = "skins." + skinIt.key();
            if (!ExpectObject(skinIt.value(), skinWhere)) {
                return false;
            }
            // Three levels are walked: skin name, slot name, attachment name. The slot name
            // becomes an index, so a skin holds shapes under slot index plus attachment name, the
            // pair Skeleton::GetAttachment looks up.
            Skin skin(skinIt.key());
            for (auto slotIt = skinIt->begin(); slotIt != skinIt->end(); ++slotIt) {
                std::string slotWhere = skinWhere + "." + slotIt.key();
                int slot = data.SlotIndex(slotIt.key());
                if (slot < 0) {
                    return Fail(slotWhere, "unknown slot " + Quoted(slotIt.key()));
                }
                if (!ExpectObject(slotIt.value(), slotWhere)) {
                    return false;
                }
                for (auto attIt = slotIt->begin(); attIt != slotIt->end(); ++attIt) {
                    auto shape = std::make_shared<ShapeAttachment>();
                    shape->name = attIt.key();
                    if (!ReadShape(attIt.value(), *shape, slotWhere + "." + attIt.key())) {
                        return false;
                    }
                    skin.SetAttachment(slot, attIt.key(), std::move(shape));
                }
            }
            data.skins.push_back(std::move(skin));
        }
        return true;
    }

    // Each type allows its own set of keys, so a key that fits another type, such as "radius" on a
    // polygon, is refused. The keys are checked before any value, and the first failing step ends
    // the && chain.
    bool ReadShape(const Json& item, ShapeAttachment& shape, const std::string& where) {
        if (!ExpectObject(item, where)) {
            return false;
        }
        std::string type;
        if (!ReadString(item, "type", type, where, true)) {
            return false;
        }
        bool ok = true;
        if (type == "polygon") {
            shape.type = ShapeAttachment::Type::Polygon;
            ok = CheckKeys(item, where, {"type", "fill", "outline", "outlineWidth", "points"}) &&
                 ReadPoints(item, shape.points, where, 3);
        } else if (type == "circle") {
            shape.type = ShapeAttachment::Type::Circle;
            ok = CheckKeys(item, where, {"type", "fill", "outline", "outlineWidth", "center", "radius"}) &&
                 ReadVec2(item, "center", shape.center, where, false) &&
                 ReadFloat(item, "radius", shape.radius, where, true);
        } else if (type == "rect") {
            shape.type = ShapeAttachment::Type::Rect;
            ok = CheckKeys(
                     item, where,
                     {"type", "fill", "outline", "outlineWidth", "center", "size", "rotation", "radius"}) &&
                 ReadVec2(item, "center", shape.center, where, false) &&
                 ReadVec2(item, "size", shape.size, where, true) &&
                 ReadFloat(item, "rotation", shape.rotation, where, false) &&
                 ReadFloat(item, "radius", shape.radius, where, false);
        } else if (type == "line") {
            shape.type = ShapeAttachment::Type::Line;
            ok = CheckKeys(item, where, {"type", "fill", "outline", "outlineWidth", "points", "width"}) &&
                 ReadPoints(item, shape.points, where, 2) &&
                 ReadFloat(item, "width", shape.width, where, true);
        } else {
            return Fail(where, "unknown shape type " + Quoted(type) + " (polygon, circle, rect or line)");
        }
        if (!ok) {
            return false;
        }
        // One test serves all types, because fields the chosen type does not read still hold their
        // defaults. Zero is accepted.
        if (shape.radius < 0.0f || shape.width < 0.0f || shape.size.x < 0.0f || shape.size.y < 0.0f) {
            return Fail(where, "sizes must not be negative");
        }
        if (!ReadColor(item, "fill", shape.fill, where, false)) {
            return false;
        }
        // The width is set to the default first and then overwritten if "outlineWidth" is given.
        // An explicit 0 is accepted.
        if (Member(item, "outline") != nullptr) {
            shape.outlineWidth = kDefaultOutlineWidth;
            if (!ReadColor(item, "outline", shape.outline, where, true) ||
                !ReadFloat(item, "outlineWidth", shape.outlineWidth, where, false)) {
                return false;
            }
            if (shape.outlineWidth < 0.0f) {
                return Fail(where, "\"outlineWidth\" must not be negative");
            }
        } else if (Member(item, "outlineWidth") != nullptr) {
            return Fail(where, "\"outlineWidth\" without an \"outline\" colour");
        }
        return true;
    }

    bool ReadAnimations(const Json& root, SkeletonData& data) {
        const Json* animations = Member(root, "animations");
        if (animations == nullptr) {
            return true;
        }
        if (!ExpectObject(*animations, "animations")) {
            return false;
        }
        for (auto it = animations->begin(); it != animations->end(); ++it) {
            SkeletonAnimation animation;
            animation.name = it.key();
            // A JSON key can be an empty string, and playback finds animations by name, so a
            // nameless one is refused.
            if (animation.name.empty()) {
                return Fail("animations", "an animation without a name");
            }
            if (!ReadAnimation(it.value(), data, animation, "animations." + it.key())) {
                return false;
            }
            data.animations.push_back(std::move(animation));
        }
        return true;
    }

    bool ReadAnimation(const Json& item, const SkeletonData& data, SkeletonAnimation& animation,
                       const std::string& where) {
        if (!ExpectObject(item, where) || !CheckKeys(item, where, {"duration", "bones", "slots", "events"})) {
            return false;
        }
        // The latest time seen in this animation. It is handed by reference to all key and event
        // readers below, which only ever raise it, and it stays 0 when there are no keys or
        // events.
        float lastTime = 0.0f;
        if (const Json* bones = Member(item, "bones")) {
            if (!ExpectObject(*bones, where + ".bones")) {
                return false;
            }
            for (auto it = bones->begin(); it != bones->end(); ++it) {
                std::string boneWhere = where + ".bones." + it.key();
                SkeletonAnimation::BoneTimeline timeline;
                timeline.bone = data.BoneIndex(it.key());
                if (timeline.bone < 0) {
                    return Fail(boneWhere, "unknown bone " + Quoted(it.key()));
                }
                // The object test must come before the key check. All three lists are optional, so
                // a bone with an empty object yields a timeline without keys.
                if (!ExpectObject(it.value(), boneWhere) ||
                    !CheckKeys(it.value(), boneWhere, {"rotate", "translate", "scale"}) ||
                    !ReadBoneKeys(it.value(), "rotate", timeline.rotate, boneWhere, lastTime) ||
                    !ReadBoneKeys(it.value(), "translate", timeline.translate, boneWhere, lastTime) ||
                    !ReadBoneKeys(it.value(), "scale", timeline.scale, boneWhere, lastTime)) {
                    return false;
                }
                animation.bones.push_back(std::move(timeline));
            }
        }
        if (const Json* slots = Member(item, "slots")) {
            if (!ExpectObject(*slots, where + ".slots")) {
                return false;
            }
            for (auto it = slots->begin(); it != slots->end(); ++it) {
                std::string slotWhere = where + ".slots." + it.key();
                SkeletonAnimation::SlotTimeline timeline;
                timeline.slot = data.SlotIndex(it.key());
                if (timeline.slot < 0) {
                    return Fail(slotWhere, "unknown slot " + Quoted(it.key()));
                }
                if (!ExpectObject(it.value(), slotWhere) ||
                    !CheckKeys(it.value(), slotWhere, {"attachment", "color"}) ||
                    !ReadSlotKeys(it.value(), timeline, slotWhere, lastTime)) {
                    return false;
                }
                animation.slots.push_back(std::move(timeline));
            }
        }
        if (!ReadEvents(item, animation, where, lastTime)) {
            return false;
        }
        // The length defaults to the last key or event. If keys end at 0.8 s and an event sits at
        // 1.0 s, the duration is 1.0; an explicit 1.5 is accepted and adds a hold at the end,
        // while 0.9 is refused because the event would lie past the end. This must run after the
        // events are read.
        animation.duration = lastTime;
        if (Member(item, "duration") != nullptr) {
            if (!ReadFloat(item, "duration", animation.duration, where, true)) {
                return false;
            }
            if (animation.duration < lastTime) {
                std::ostringstream what;
                what << "\"duration\" " << animation.duration << " s ends before its last key or event at "
                     << lastTime << " s";
                return Fail(where, what.str());
            }
        }
        return true;
    }

    // Reads "time", which must not be negative nor come before the previous key's.
    bool ReadKeyTime(const Json& key, float previous, float& time, const std::string& where,
                     float& lastTime) {
        if (!ExpectObject(key, where) || !ReadFloat(key, "time", time, where, true)) {
            return false;
        }
        if (time < 0.0f) {
            return Fail(where, "\"time\" must not be negative");
        }
        // Equal times pass, so keys at 0, 0.5, 0.5 are valid while 0, 0.5, 0.4 are not. Keys are
        // refused rather than sorted, so each stored list is in time order.
        if (time < previous) {
            return Fail(where, "keys must not go back in time");
        }
        lastTime = std::max(lastTime, time);
        return true;
    }

    bool ReadBoneKeys(const Json& timeline, const char* kind, std::vector<SkeletonAnimation::BoneKey>& out,
                      const std::string& where, float& lastTime) {
        const Json* keys = Member(timeline, kind);
        if (keys == nullptr) {
            return true;
        }
        std::string listWhere = where + "." + kind;
        if (!ExpectArray(*keys, listWhere)) {
            return false;
        }
        // Rotation has one number per key, "value", which is stored in x; y keeps its default of
        // 0. The other kinds use "x" and "y".
        bool rotate = std::string_view(kind) == "rotate";
        // An axis left out gets the neutral value of its kind: 1 for scale, 0 for translate. A
        // scale key with only "x": 2 therefore becomes (2, 1) and does not flatten the bone.
        float defaultValue = std::string_view(kind) == "scale" ? 1.0f : 0.0f;
        for (size_t i = 0; i < keys->size(); ++i) {
            const Json& item = (*keys)[i];
            std::string keyWhere = listWhere + "[" + std::to_string(i) + "]";
            SkeletonAnimation::BoneKey key{0.0f, defaultValue, defaultValue, Curve::Linear};
            // The first key is compared with 0, later ones with the key before them in the same
            // list. ReadKeyTime also makes sure the key is an object, so it has to run first.
            if (!ReadKeyTime(item, out.empty() ? 0.0f : out.back().time, key.time, keyWhere, lastTime) ||
                !ReadCurve(item, key.curve, keyWhere)) {
                return false;
            }
            bool ok = rotate ? CheckKeys(item, keyWhere, {"time", "curve", "value"}) &&
                                   ReadFloat(item, "value", key.x, keyWhere, true)
                             : CheckKeys(item, keyWhere, {"time", "curve", "x", "y"}) &&
                                   ReadFloat(item, "x", key.x, keyWhere, false) &&
                                   ReadFloat(item, "y", key.y, keyWhere, false);
            if (!ok) {
                return false;
            }
            out.push_back(key);
        }
        return true;
    }

    bool ReadSlotKeys(const Json& item, SkeletonAnimation::SlotTimeline& timeline, const std::string& where,
                      float& lastTime) {
        if (const Json* keys = Member(item, "attachment")) {
            std::string listWhere = where + ".attachment";
            if (!ExpectArray(*keys, listWhere)) {
                return false;
            }
            for (size_t i = 0; i < keys->size(); ++i) {
                std::string keyWhere = listWhere + "[" + std::to_string(i) + "]";
                SkeletonAnimation::AttachmentKey key;
                float previous = timeline.attachment.empty() ? 0.0f : timeline.attachment.back().time;
                // "name" must be present but may be null, which is stored as an empty name and
                // hides the slot. Attachment keys take no "curve", since a name cannot be blended.
                if (!ReadKeyTime((*keys)[i], previous, key.time, keyWhere, lastTime) ||
                    !CheckKeys((*keys)[i], keyWhere, {"time", "name"}) ||
                    !ReadString((*keys)[i], "name", key.name, keyWhere, true, true)) {
                    return false;
                }
                timeline.attachment.push_back(std::move(key));
            }
        }
        if (const Json* keys = Member(item, "color")) {
            std::string listWhere = where + ".color";
            if (!ExpectArray(*keys, listWhere)) {
                return false;
            }
            for (size_t i = 0; i < keys->size(); ++i) {
                std::string keyWhere = listWhere + "[" + std::to_string(i) + "]";
                SkeletonAnimation::ColorKey key;
                float previous = timeline.color.empty() ? 0.0f : timeline.color.back().time;
                // Time order is checked within this list only; colour and attachment keys of one
                // slot are independent. The colour is required, as there is no neutral value to
                // fall back on.
                if (!ReadKeyTime((*keys)[i], previous, key.time, keyWhere, lastTime) ||
                    !CheckKeys((*keys)[i], keyWhere, {"time", "curve", "color"}) ||
                    !ReadCurve((*keys)[i], key.curve, keyWhere) ||
                    !ReadColor((*keys)[i], "color", key.color, keyWhere, true)) {
                    return false;
                }
                timeline.color.push_back(key);
            }
        }
        return true;
    }

    bool ReadEvents(const Json& item, SkeletonAnimation& animation, const std::string& where,
                    float& lastTime) {
        const Json* events = Member(item, "events");
        if (events == nullptr) {
            return true;
        }
        if (!ExpectArray(*events, where + ".events")) {
            return false;
        }
        for (size_t i = 0; i < events->size(); ++i) {
            const Json& entry = (*events)[i];
            std::string eventWhere = where + ".events[" + std::to_string(i) + "]";
            SkeletonEvent event;
            // The name is read first so that later messages can show it. Events are not keyed by
            // name, so the same name may occur many times.
            if (!ExpectObject(entry, eventWhere) || !ReadName(entry, event.name, eventWhere)) {
                return false;
            }
            eventWhere += " " + Quoted(event.name);
            if (!CheckKeys(entry, eventWhere, {"name", "time", "int", "float", "string"}) ||
                !ReadFloat(entry, "time", event.time, eventWhere, true) ||
                !ReadFloat(entry, "float", event.floatValue, eventWhere, false) ||
                !ReadString(entry, "string", event.stringValue, eventWhere, false)) {
                return false;
            }
            if (event.time < 0.0f) {
                return Fail(eventWhere, "\"time\" must not be negative");
            }
            if (const Json* value = Member(entry, "int")) {
                if (!value->is_number_integer() || value->get<int64_t>() < std::numeric_limits<int>::min() ||
                    value->get<int64_t>() > std::numeric_limits<int>::max()) {
                    return Fail(eventWhere, "\"int\" must be a whole number");
                }
                event.intValue = static_cast<int>(value->get<int64_t>());
            }
            // An event counts towards the animation's length just as a key does.
            lastTime = std::max(lastTime, event.time);
            animation.events.push_back(std::move(event));
        }
        // Events may be written in any order, unlike keys, and are sorted here. The sort is
        // stable, so two events at the same time stay in the order in which the document lists
        // them.
        std::stable_sort(animation.events.begin(), animation.events.end(),
                         [](const SkeletonEvent& a, const SkeletonEvent& b) { return a.time < b.time; });
        return true;
    }
};

// A linear search that returns the first match. The pointer refers into the vector, so it is lost
// when the vector grows; during loading only the index or the mere presence of a match is kept.
template <class T> const T* FindByName(const std::vector<T>& items, std::string_view name) {
    for (const T& item : items) {
        if (item.name == name) {
            return &item;
        }
    }
    return nullptr;
}

} // namespace

const BoneData* SkeletonData::FindBone(std::string_view boneName) const {
    return FindByName(bones, boneName);
}

const SlotData* SkeletonData::FindSlot(std::string_view slotName) const {
    return FindByName(slots, slotName);
}

const SkeletonAnimation* SkeletonData::FindAnimation(std::string_view animationName) const {
    return FindByName(animations, animationName);
}

// Has its own loop because a Skin gives its name through Name() and not through a name field,
// which FindByName needs.
const Skin* SkeletonData::FindSkin(std::string_view skinName) const {
    for (const Skin& skin : skins) {
        if (skin.Name() == skinName) {
            return &skin;
        }
    }
    return nullptr;
}

// Gives the index stored in the bone, which the Loader sets to its place in the list. An unknown
// name gives -1, the value the Loader tests for to report a bad reference.
int SkeletonData::BoneIndex(std::string_view boneName) const {
    const BoneData* bone = FindBone(boneName);
    return bone == nullptr ? -1 : bone->index;
}

int SkeletonData::SlotIndex(std::string_view slotName) const {
    const SlotData* slot = FindSlot(slotName);
    return slot == nullptr ? -1 : slot->index;
}

std::shared_ptr<const SkeletonData> SkeletonData::Parse(std::string_view json, std::string_view source,
                                                        std::string* error) {
    Loader loader(source);
    auto data = std::make_shared<SkeletonData>();
    Json root;
    if (std::string why; !ParseJsonText(json, root, why)) {
        loader.Fail("not valid JSON", why); // says the line and column, or the limit passed
    }
    // Skipped after a JSON error, as there is no usable tree to walk.
    if (loader.Error().empty()) {
        loader.ReadDocument(root, *data);
    }
    // A failed load gives nullptr, never a partly filled skeleton, and the message goes to the log
    // as well as to the caller if an error string was passed.
    if (!loader.Error().empty()) {
        log::Error("skeleton ", loader.Error());
        if (error != nullptr) {
            *error = loader.Error();
        }
        return nullptr;
    }
    if (error != nullptr) {
        // Clears what an earlier call may have left, so that after each call the string is empty
        // exactly when the load succeeded.
        error->clear();
    }
    return data;
}

std::shared_ptr<const SkeletonData> SkeletonData::LoadFile(const std::string& path, std::string* error) {
    // Binary mode keeps the bytes as they are on platforms that would otherwise convert line ends.
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        std::string message = path + ": cannot open the file";
        log::Error("skeleton ", message);
        if (error != nullptr) {
            *error = message;
        }
        return nullptr;
    }
    std::ostringstream text;
    text << file.rdbuf();
    // The path serves as the source, so it starts each message and gives the default name:
    // "anim/hero.json" yields "hero" when the document has no "name".
    return Parse(text.str(), path, error);
}

} // namespace kast
