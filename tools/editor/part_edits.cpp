/*
 * Reads and edits the parts listed under a level document's root. The edits reach the list through
 * Parts and write their numbers through Tidy, and those given indices pass over or refuse one past
 * the end. An index is a place in an array, so a removal shifts the parts behind it and old
 * indices must not be kept. A free pin stores its end in level coordinates, which is why adding,
 * copying and moving all go through FreePinEnd to shift it with the pin.
 */
#include "editor/part_edits.h"

#include <algorithm>
#include <cmath>
#include <set>

namespace kast::editor {

Json& Parts(Json& doc) {
    Json& level = doc["level"];
    // A missing or malformed list is replaced by an empty one, so callers can append at once.
    if (!level.contains("children") || !level["children"].is_array()) {
        level["children"] = Json::array();
    }
    return level["children"];
}

const Json& Parts(const Json& doc) {
    // Reading must not add keys to the document, so a missing list is answered with one shared
    // empty array.
    static const Json none = Json::array();
    if (!doc.contains("level") || !doc["level"].contains("children") || !doc["level"]["children"].is_array()) {
        return none;
    }
    return doc["level"]["children"];
}

size_t PartCount(const Json& doc) { return Parts(doc).size(); }

double Tidy(double v) {
    // 1.23456 scales to 12345.6, rounds to 12346 and comes back as 1.2346. A tiny negative such as
    // -0.00001 rounds to minus zero, which compares equal to 0.0 and so takes the plain zero.
    double r = std::round(v * 1e4) / 1e4;
    return r == 0.0 ? 0.0 : r; // no "-0.0"
}

Json TidyVec(Vec2 v) { return Json::array({Tidy(v.x), Tidy(v.y)}); }

Vec2 PartPosition(const Json& part) {
    const Json* p = part.contains("position") ? &part["position"] : nullptr;
    // Anything but an array of two numbers counts as no position and gives the default Vec2.
    if (p == nullptr || !p->is_array() || p->size() != 2 || !(*p)[0].is_number() || !(*p)[1].is_number()) {
        return {};
    }
    return {(*p)[0].get<float>(), (*p)[1].get<float>()};
}

float PartRotation(const Json& part) {
    return part.contains("rotation") && part["rotation"].is_number() ? part["rotation"].get<float>() : 0.0f;
}

std::string UniqueName(const Json& doc, const std::string& base) {
    std::set<std::string> taken;
    for (const Json& p : Parts(doc)) {
        if (p.contains("name") && p["name"].is_string()) {
            taken.insert(p["name"].get<std::string>());
        }
    }
    if (taken.count(base) == 0) {
        return base;
    }
    // Takes the first gap from 2 upwards: with Wall and Wall3 in use, the base Wall gives Wall2.
    for (int i = 2;; ++i) {
        std::string name = base + std::to_string(i);
        if (taken.count(name) == 0) {
            return name;
        }
    }
}

namespace {

bool IsPrefab(const Json& part, const std::string& prefab) {
    return part.contains("prefab") && part["prefab"].is_string() && part["prefab"].get<std::string>() == prefab;
}

// The part's own name, stripped of a trailing number, for naming a copy.
std::string BaseName(const std::string& name) {
    // Wall12 gives Wall, but a name of digits alone, such as 12, is kept whole instead of
    // shrinking to nothing.
    size_t end = name.size();
    while (end > 0 && std::isdigit(static_cast<unsigned char>(name[end - 1])) != 0) {
        --end;
    }
    return end == 0 ? name : name.substr(0, end);
}

// Every component JSON of a part (not of a prefab instance) that has `key`.
template <class F> void ForOwnComponents(Json& part, F&& f) {
    if (!part.contains("components") || !part["components"].is_array()) {
        return;
    }
    for (Json& c : part["components"]) {
        f(c);
    }
}

Json* FreePinEnd(Json& part) {
    // The palette's other pins have no vEndPos and give null here. The pointer leads into the
    // part, so use it before keys are added or the part is replaced.
    if (!part.contains("override") || !part["override"].contains("") ||
        !part["override"][""].contains("StickBarrier")) {
        return nullptr;
    }
    Json& fields = part["override"][""]["StickBarrier"];
    return fields.contains("vEndPos") && fields["vEndPos"].is_array() && fields["vEndPos"].size() == 2
               ? &fields["vEndPos"]
               : nullptr;
}

} // namespace

size_t AddPart(Json& doc, Json node, Vec2 at) {
    const bool rope = IsPrefab(node, "mechanics/rope");
    std::string base = node.contains("name") && node["name"].is_string() ? node["name"].get<std::string>() : "Part";
    node["name"] = UniqueName(doc, base);
    // The position goes after the name, where level files keep it.
    Json placed = Json::object();
    // The node should arrive without a position, as palette nodes do: one listed after the name
    // would overwrite the one set here.
    for (auto it = node.begin(); it != node.end(); ++it) {
        placed[it.key()] = it.value();
        if (it.key() == "name") {
            placed["position"] = TidyVec(at);
        }
    }
    if (Json* end = FreePinEnd(placed)) {
        // A new free pin slides from where it is placed by the template's offset.
        (*end)[0] = Tidy((*end)[0].get<double>() + at.x);
        (*end)[1] = Tidy((*end)[1].get<double>() + at.y);
    }
    Json& parts = Parts(doc);
    // The manager goes in before the rope, so the rope is last and the returned size - 1 is its
    // index.
    if (rope && std::none_of(parts.begin(), parts.end(),
                             [](const Json& p) { return IsPrefab(p, "mechanics/rope_manager"); })) {
        parts.push_back({{"prefab", "mechanics/rope_manager"}, {"name", UniqueName(doc, "Ropes")},
                         {"position", Json::array({0, 0})}});
    }
    parts.push_back(std::move(placed));
    return parts.size() - 1;
}

void RemoveParts(Json& doc, std::vector<size_t> indices) {
    // Highest first, so erasing one part does not shift those still to go: {1, 3, 3} erases 3,
    // then 1. Sorting also puts repeats side by side, which std::unique needs.
    std::sort(indices.begin(), indices.end(), std::greater<size_t>());
    indices.erase(std::unique(indices.begin(), indices.end()), indices.end());
    Json& parts = Parts(doc);
    for (size_t i : indices) {
        if (i < parts.size()) {
            parts.erase(parts.begin() + static_cast<std::ptrdiff_t>(i));
        }
    }
}

std::vector<size_t> DuplicateParts(Json& doc, const std::vector<size_t>& indices, Vec2 offset) {
    std::vector<size_t> out;
    std::vector<Json> copies;
    // Copies are taken before any is appended, or an index past the end could come to name a fresh
    // copy. With three parts, {0, 3} copies part 0 alone.
    for (size_t i : indices) {
        if (i < PartCount(doc)) {
            copies.push_back(Parts(doc)[i]);
        }
    }
    for (Json& copy : copies) {
        copy.erase("id"); // ids are unique in a level; a copy is found by its new name
        Vec2 at = PartPosition(copy) + offset;
        if (Json* end = FreePinEnd(copy)) {
            (*end)[0] = Tidy((*end)[0].get<double>() + offset.x);
            (*end)[1] = Tidy((*end)[1].get<double>() + offset.y);
        }
        std::string name = copy.contains("name") && copy["name"].is_string() ? copy["name"].get<std::string>() : "Part";
        // Earlier copies are already in the document at this point, so copying Pin twice gives
        // Pin2 and then Pin3.
        copy["name"] = UniqueName(doc, BaseName(name));
        copy["position"] = TidyVec(at);
        Parts(doc).push_back(std::move(copy));
        out.push_back(PartCount(doc) - 1);
    }
    return out;
}

void MoveParts(Json& doc, const std::vector<size_t>& indices, Vec2 delta) {
    Json& parts = Parts(doc);
    for (size_t i : indices) {
        if (i >= parts.size()) {
            continue;
        }
        Json& part = parts[i];
        SetPartKey(part, "position", TidyVec(PartPosition(part) + delta));
        // Looked up only after SetPartKey, which may rebuild the whole part and would leave an
        // earlier pointer dangling.
        if (Json* end = FreePinEnd(part)) {
            (*end)[0] = Tidy((*end)[0].get<double>() + delta.x);
            (*end)[1] = Tidy((*end)[1].get<double>() + delta.y);
        }
    }
}

void RotateParts(Json& doc, const std::vector<size_t>& indices, float degrees) {
    Json& parts = Parts(doc);
    for (size_t i : indices) {
        if (i >= parts.size()) {
            continue;
        }
        // Wraps the angle to above -180 and up to 180: 170 + 20 = 190 becomes -170, and -90 - 90
        // becomes 180. std::fmod keeps the sign, hence the two branches.
        double r = std::fmod(static_cast<double>(PartRotation(parts[i]) + degrees), 360.0);
        if (r > 180.0) {
            r -= 360.0;
        } else if (r <= -180.0) {
            r += 360.0;
        }
        r = Tidy(r);
        // No turn is stored as no key, and a whole angle as an integer, so a file shows 90 and not
        // 90.0.
        if (r == 0.0) {
            parts[i].erase("rotation");
        } else if (r == std::round(r)) {
            SetPartKey(parts[i], "rotation", static_cast<int>(r));
        } else {
            SetPartKey(parts[i], "rotation", r);
        }
    }
}

bool PartSize(const Json& part, Vec2& size, bool& circle) {
    if (part.contains("prefab") || !part.contains("components") || !part["components"].is_array()) {
        return false;
    }
    // The first component with a size or a radius decides; a radius of 0.28 gives 0.56 by 0.56.
    // The outputs stay untouched when the answer is false.
    for (const Json& c : part["components"]) {
        if (c.contains("size") && c["size"].is_array() && c["size"].size() == 2) {
            size = {c["size"][0].get<float>(), c["size"][1].get<float>()};
            circle = false;
            return true;
        }
        if (c.contains("radius") && c["radius"].is_number()) {
            float r = c["radius"].get<float>();
            size = {2 * r, 2 * r};
            circle = true;
            return true;
        }
    }
    return false;
}

bool ResizePart(Json& doc, size_t index, Vec2 size) {
    if (index >= PartCount(doc)) {
        return false;
    }
    Json& part = Parts(doc)[index];
    Vec2 old;
    bool circle = false;
    if (!PartSize(part, old, circle)) {
        return false;
    }
    // Changes each sized component, so collider and drawing stay equal. A circle takes the longer
    // side: (0.4, 0.6) gives a radius of 0.3.
    ForOwnComponents(part, [&](Json& c) {
        if (c.contains("size") && c["size"].is_array()) {
            c["size"] = TidyVec(size);
        }
        if (c.contains("radius") && c["radius"].is_number()) {
            c["radius"] = Tidy(std::max(size.x, size.y) * 0.5);
        }
    });
    return true;
}

void SetPartKey(Json& part, const std::string& key, Json value) {
    if (part.contains(key)) {
        part[key] = std::move(value);
        return;
    }
    // A new key goes where level files put it: after the name and before the components.
    static const std::vector<std::string> order = {"prefab", "id", "name", "tag", "layer", "active",
                                                   "position", "rotation", "scale"};
    // Keys outside the list, such as components, rank last at 9. A new rotation, rank 7, therefore
    // lands just before scale or components, whichever comes first.
    auto rank = [](const std::string& k) {
        auto it = std::find(order.begin(), order.end(), k);
        return it == order.end() ? order.size() : static_cast<size_t>(it - order.begin());
    };
    Json out = Json::object();
    bool placed = false;
    for (auto it = part.begin(); it != part.end(); ++it) {
        if (!placed && rank(it.key()) > rank(key)) {
            out[key] = value;
            placed = true;
        }
        out[it.key()] = it.value();
    }
    if (!placed) {
        out[key] = std::move(value);
    }
    part = std::move(out);
}

void SetPartField(Json& part, const std::string& childPath, const std::string& type, int typeIndex,
                  const std::string& key, Json value) {
    if (!part.contains("prefab") && !childPath.empty()) {
        // A child written in the file itself: the edit goes into that child.
        const size_t slash = childPath.find('/');
        // For "Arm/Hand" the child Arm is searched and Hand passed on; without a slash the rest is
        // empty and the child itself is edited. If no child matches, nothing changes.
        const std::string head = childPath.substr(0, slash);
        const std::string rest = slash == std::string::npos ? std::string() : childPath.substr(slash + 1);
        if (part.contains("children") && part["children"].is_array()) {
            for (Json& child : part["children"]) {
                if (child.value("name", std::string()) == head) {
                    SetPartField(child, rest, type, typeIndex, key, std::move(value));
                    return;
                }
            }
        }
        return;
    }
    if (part.contains("prefab")) {
        // An instance (or a child inside a part) changes through the override of that path;
        // overrides name the first component of a type.
        Json& override = part["override"];
        if (!override.is_object()) {
            override = Json::object();
        }
        // Indexing creates the missing levels on the way, and fields already overridden beside
        // this one are kept.
        override[childPath][type][key] = std::move(value);
        return;
    }
    int seen = 0;
    ForOwnComponents(part, [&](Json& c) {
        // The && stops early on other types, so seen counts only matching components: typeIndex 1
        // picks the second.
        if (c.value("type", std::string()) == type && seen++ == typeIndex) {
            c[key] = value;
        }
    });
}

} // namespace kast::editor
