/*
 * Turns a level source into a baked level by building it as live objects, letting the authoring
 * steps fill and measure them, and writing the outcome into a copy of the source JSON. Each node
 * of the copy first gets an id, which ties a live object back to its node. New particles are
 * stored as template instances holding just their differences from a plain copy. Fields are
 * written before children are appended, because the ties are pointers into the JSON. BakeFile adds
 * reading and layout around this and leaves saving the text to its caller.
 */
#include "level_tool/bake.h"

#include "game/map_level_manager.h"
#include "mechanics/level_authoring.h"
#include "mechanics/spawn_object.h"
#include "mechanics/stick_barrier.h"
#include "platform/content/content.h"
#include "platform/core/scene_object.h"
#include "platform/core/type_registry.h"
#include "platform/core/world.h"

#include <cmath>
#include <map>
#include <set>
#include <unordered_map>
#include <unordered_set>

namespace kast::level_tool {

namespace {

// Written numbers keep four decimals: a tenth of a millimetre of a world unit is far below what
// a player can see, and the files stay readable and stable from bake to bake.
Json Tidy(const Json& v) {
    // Whole numbers pass through as they are, while 0.123456 becomes 0.1235.
    if (v.is_number_float()) {
        double r = std::round(v.get<double>() * 1e4) / 1e4;
        if (r == 0.0) {
            r = 0.0; // no "-0.0"
        }
        return r;
    }
    if (v.is_array() || v.is_object()) {
        Json out = v;
        for (auto it = out.begin(); it != out.end(); ++it) {
            *it = Tidy(*it);
        }
        return out;
    }
    return v;
}

// The objects written in the level file itself (not inside a template it instantiates), each
// with an id; the ids the bake gave out are remembered so unused ones can be taken back.
struct FileNodes {
    // These pointers lead into the level's JSON and go stale as soon as a node moves, for example
    // when the children array holding it grows.
    std::unordered_map<std::string, Json*> byId;
    std::set<std::string> given;
};

// Gathers the ids already written before any new one is given out, so that GiveIds can also avoid
// an id that appears further down the file.
void CollectIds(const Json& node, std::set<std::string>& out) {
    if (!node.is_object()) {
        return;
    }
    if (node.contains("id") && node["id"].is_string()) {
        out.insert(node["id"].get<std::string>());
    }
    if (node.contains("children") && node["children"].is_array()) {
        for (const Json& child : node["children"]) {
            CollectIds(child, out);
        }
    }
}

// Every object of the file gets an id for the bake to find it by: "_" and its place in the
// file, made unique against the ids the file already has.
void GiveIds(Json& node, int& counter, const std::set<std::string>& taken, FileNodes& nodes) {
    // Nodes with an id of their own are counted too, so naming one object does not shift the
    // generated ids of the rest: of three nodes with the second named, the others get _0 and _2.
    int index = counter++;
    if (!node.is_object()) {
        return;
    }
    if (!node.contains("id") || !node["id"].is_string()) {
        std::string id = "_";
        id += std::to_string(index);
        // If the source already uses _4, the fifth node becomes _4_ instead.
        while (taken.count(id) != 0 || nodes.given.count(id) != 0) {
            id += "_";
        }
        node["id"] = id;
        nodes.given.insert(id);
    }
    nodes.byId[node["id"].get<std::string>()] = &node;
    if (node.contains("children") && node["children"].is_array()) {
        for (Json& child : node["children"]) {
            GiveIds(child, counter, taken, nodes);
        }
    }
}

// Gathers the strings that might refer to an object by id. The keys id, prefab and name are left
// out, or an object's own id would count as a use of itself. Elements of an array are judged by
// the key the array stands under. A text that merely equals an id makes that id stay, which does
// no harm to the level.
void CollectStrings(const Json& v, const std::string& key, std::set<std::string>& out) {
    if (v.is_string()) {
        if (key != "id" && key != "prefab" && key != "name") {
            out.insert(v.get<std::string>());
        }
    } else if (v.is_object()) {
        for (auto it = v.begin(); it != v.end(); ++it) {
            CollectStrings(it.value(), it.key(), out);
        }
    } else if (v.is_array()) {
        for (const Json& e : v) {
            CollectStrings(e, key, out);
        }
    }
}

// Removes an id only when the bake gave it out and nothing mentions it; ids written in the source
// stay even if unused.
void DropUnusedIds(Json& node, const std::set<std::string>& given, const std::set<std::string>& used) {
    if (!node.is_object()) {
        return;
    }
    if (node.contains("id") && node["id"].is_string()) {
        std::string id = node["id"].get<std::string>();
        if (given.count(id) != 0 && used.count(id) == 0) {
            node.erase("id");
        }
    }
    if (node.contains("children") && node["children"].is_array()) {
        for (Json& child : node["children"]) {
            DropUnusedIds(child, given, used);
        }
    }
}

std::string ComponentName(const Component& c) {
    const ComponentRegistry::Entry* e = ComponentRegistry::Of(c);
    return e != nullptr ? e->name : std::string();
}

// A serialized subtree's ids ("#123") as paths of child indices from its root, so references
// inside two copies of one template can be compared.
void IndexPaths(const Json& node, const std::string& path, std::unordered_map<std::string, std::string>& out) {
    if (node.contains("id") && node["id"].is_string()) {
        out[node["id"].get<std::string>()] = path;
    }
    if (node.contains("children")) {
        // The root's path is empty, its second child is "/1", and that child's first child is
        // "/1/0".
        int i = 0;
        for (const Json& child : node["children"]) {
            IndexPaths(child, path + "/" + std::to_string(i++), out);
        }
    }
}

// Compares a particle made by the fill with a plain copy of its template and collects the
// differences as an override. It holds references to the caller's maps, error list and file name,
// so it must not outlive them.
struct Differ {
    const std::unordered_map<std::string, std::string>& livePaths;
    const std::unordered_map<std::string, std::string>& freshPaths;
    ContentErrors& errors;
    const std::string& file;
    std::string particle;

    // Replaces an id by the place it points to, because two copies of one template carry different
    // ids. If "#12" in one copy and "#98" in the other both name the first child, both become
    // "ref:/0" and compare equal. Strings that are not ids of the copy stay as they are.
    Json Normalised(const Json& v, const std::unordered_map<std::string, std::string>& paths) const {
        if (v.is_string()) {
            auto it = paths.find(v.get<std::string>());
            return it != paths.end() ? Json("ref:" + it->second) : v;
        }
        if (v.is_array()) {
            Json out = Json::array();
            for (const Json& e : v) {
                out.push_back(Normalised(e, paths));
            }
            return out;
        }
        return v;
    }

    static bool HoldsReference(const Json& v) {
        if (v.is_string()) {
            return v.get<std::string>().rfind("ref:", 0) == 0;
        }
        if (v.is_array()) {
            for (const Json& e : v) {
                if (HoldsReference(e)) {
                    return true;
                }
            }
        }
        return false;
    }

    // Records one object's differences under its path, then goes on to its children. Components
    // and children are paired by index, so their numbers must agree; if not, a fault is recorded
    // and this branch is left there.
    void Node(const Json& live, const Json& fresh, const std::string& path, bool root, Json& override) {
        Json entry = Json::object();
        const std::pair<const char*, Json> keys[] = {{"name", Json(nullptr)}, {"tag", Json("Untagged")},
                                                      {"layer", Json(0)},     {"active", Json(true)},
                                                      {"position", Json(nullptr)}, {"rotation", Json(0.0)},
                                                      {"scale", Json::array({1.0, 1.0})}};
        for (const auto& [key, fallback] : keys) {
            // Bake writes the root's position on the instance node itself, and the root's name is
            // not carried over.
            if (root && (std::string(key) == "position" || std::string(key) == "name")) {
                continue;
            }
            // A key missing on one side stands for its fallback, so a layer of 0 that is written
            // out equals one that is left out.
            Json a = Tidy(live.contains(key) ? live[key] : fallback);
            Json b = Tidy(fresh.contains(key) ? fresh[key] : fallback);
            if (a != b) {
                entry[key] = a;
            }
        }
        const Json none = Json::array();
        const Json& lc = live.contains("components") ? live["components"] : none;
        const Json& fc = fresh.contains("components") ? fresh["components"] : none;
        if (lc.size() != fc.size()) {
            errors.push_back({file, particle + path, "components", "the fill changed the particle's components"});
            return;
        }
        std::set<std::string> seenTypes;
        for (size_t i = 0; i < lc.size(); ++i) {
            std::string type = lc[i].value("type", std::string());
            // An override names a component by its type alone, so a second one of the same type
            // has no key to be stored under.
            bool first = seenTypes.insert(type).second;
            Json fields = Json::object();
            for (auto it = lc[i].begin(); it != lc[i].end(); ++it) {
                if (it.key() == "type") {
                    continue;
                }
                Json a = Normalised(it.value(), livePaths);
                Json b = fc[i].contains(it.key()) ? Normalised(fc[i][it.key()], freshPaths) : Json(nullptr);
                // Both sides are rounded first, so 0.50001 against 0.5 is no difference and adds
                // nothing to the file.
                if (Tidy(a) == Tidy(b)) {
                    continue;
                }
                // References to the same place in both copies were passed over just above, so one
                // that gets here did change.
                if (HoldsReference(a) || HoldsReference(b)) {
                    errors.push_back({file, particle + path, type + "." + it.key(),
                                      "the fill changed a reference, which a level file cannot record"});
                    continue;
                }
                fields[it.key()] = Tidy(it.value());
            }
            if (!fields.empty()) {
                if (!first) {
                    errors.push_back({file, particle + path, type,
                                      "the fill changed a second component of one type, which a level file cannot record"});
                    continue;
                }
                entry[type] = std::move(fields);
            }
        }
        if (!entry.empty()) {
            override[path] = std::move(entry);
        }
        const Json& lk = live.contains("children") ? live["children"] : none;
        const Json& fk = fresh.contains("children") ? fresh["children"] : none;
        if (lk.size() != fk.size()) {
            errors.push_back({file, particle + path, "children", "the fill changed the particle's children"});
            return;
        }
        std::set<std::string> names;
        for (size_t i = 0; i < lk.size(); ++i) {
            std::string name = lk[i].value("name", std::string());
            if (!names.insert(name).second) {
                continue; // overrides find children by name: only the first of a name can be reached
            }
            // Names are joined into the override's key: an object Gem below Body is stored under
            // "Body/Gem", and the root under the empty key.
            Node(lk[i], fk[i], path.empty() ? name : path + "/" + name, false, override);
        }
    }
};

// What one component's fields look like in a file, references written as content ids.
Json WriteComponent(Component& c, const std::string& file, ContentErrors& errors) {
    Json out = Json::object();
    JsonWriter::IdOf idOf = [&](Object* target) -> Json {
        SceneObject* owner = OwnerOf(target);
        // The target can be named when its contentId is set and has no '#' in it. Otherwise a
        // fault is recorded and null stands in for the id; the fault makes Bake return false, so
        // that null does not reach a baked level.
        if (owner == nullptr || owner->contentId.empty() || owner->contentId.find('#') != std::string::npos) {
            errors.push_back({file, c.gameObject().name, ComponentName(c),
                              "refers to '" + (owner != nullptr ? owner->name : std::string("?")) +
                                  "', which has no id of its own to be named by"});
            return nullptr;
        }
        return owner->contentId;
    };
    JsonWriter w(out, idOf);
    c.Describe(w);
    return out;
}

// Copies chosen fields of live components back into the JSON. It keeps references to the caller's
// data, and the node pointers in nodeOf must still hold at each Write.
class FieldWriter {
public:
    FieldWriter(const std::unordered_map<const SceneObject*, Json*>& nodeOf, const std::string& file,
                ContentErrors& errors)
        : m_nodeOf(nodeOf), m_file(file), m_errors(errors) {}

    // Records the live value of some fields of a component in the file node it came from.
    void Write(Component& c, std::initializer_list<const char*> fields) {
        const std::string type = ComponentName(c);
        Json values = WriteComponent(c, m_file, m_errors);
        const SceneObject* anchor = &c.gameObject();
        std::vector<std::string> names;
        // Climbs to the nearest object that has a node in the file, noting the names passed on the
        // way. An object written in the file itself needs no step and keeps an empty path.
        while (anchor != nullptr && m_nodeOf.count(anchor) == 0) {
            names.push_back(anchor->name);
            Transform* parent = anchor->transform.parent();
            anchor = parent != nullptr ? &parent->gameObject() : nullptr;
        }
        if (anchor == nullptr) {
            m_errors.push_back({m_file, c.gameObject().name, type, "is not part of the level file"});
            return;
        }
        std::string path;
        // The names were gathered from the bottom up, so they are joined in reverse: Gem, then
        // Body gives "Body/Gem".
        for (auto it = names.rbegin(); it != names.rend(); ++it) {
            path += (path.empty() ? "" : "/") + *it;
        }
        Json& node = *m_nodeOf.at(anchor);
        const bool instance = node.contains("prefab");
        Json* target = nullptr;
        // An instance has no component list of its own to change, so its values go into the
        // override, where operator[] creates missing levels. An object written out in full takes
        // them in its own component entry, which must already exist.
        if (instance) {
            target = &node["override"][path][type];
        } else if (path.empty() && node.contains("components")) {
            for (Json& comp : node["components"]) {
                if (comp.value("type", std::string()) == type) {
                    target = &comp;
                    break;
                }
            }
        }
        if (target == nullptr) {
            m_errors.push_back({m_file, c.gameObject().name, type, "cannot be found again in the level file"});
            return;
        }
        for (const char* f : fields) {
            if (values.contains(f)) {
                (*target)[f] = Tidy(values[f]);
            }
        }
    }

private:
    const std::unordered_map<const SceneObject*, Json*>& m_nodeOf;
    const std::string& m_file;
    ContentErrors& m_errors;
};

void Walk(SceneObject& o, const std::function<void(SceneObject&)>& f) {
    f(o);
    for (Transform* t : o.transform.children()) {
        Walk(t->gameObject(), f);
    }
}

} // namespace

// A reference may point to an object, its transform or one of its components, and a file names all
// three by the object's id. Null gives null, since dynamic_cast passes a null pointer through.
SceneObject* OwnerOf(Object* target) {
    if (auto* o = dynamic_cast<SceneObject*>(target)) {
        return o;
    }
    if (auto* t = dynamic_cast<Transform*>(target)) {
        return &t->gameObject();
    }
    if (auto* k = dynamic_cast<Component*>(target)) {
        return &k->gameObject();
    }
    return nullptr;
}

// Success means that this call added no fault, not that errors is empty, so a caller may collect
// the faults of several bakes in one list. baked and report are set on success alone, and the
// source is left unchanged because the work is done on a copy.
bool Bake(const LevelSource& source, Json& baked, ContentErrors& errors, BakeReport* report) {
    const size_t before = errors.size();
    const std::string& file = source.file;
    Json level = source.level;
    FileNodes nodes;
    int counter = 0;
    std::set<std::string> taken;
    CollectIds(level, taken);
    GiveIds(level, counter, taken, nodes);

    World world;
    SceneObject* root = Content::Build(world, level, file, nullptr, &errors);
    if (root == nullptr) {
        return false;
    }
    std::unordered_map<const SceneObject*, Json*> nodeOf;
    // Objects whose contentId is not in the map, such as those from inside a template, get no
    // entry; FieldWriter reaches them by climbing.
    Walk(*root, [&](SceneObject& o) {
        if (auto it = nodes.byId.find(o.contentId); it != nodes.byId.end()) {
            nodeOf[&o] = it->second;
        }
    });

    std::vector<SpawnObject*> containers = root->GetComponentsInChildren<SpawnObject>(true);
    std::map<SpawnObject*, size_t> filledBefore;
    for (SpawnObject* c : containers) {
        // Tells the particles already listed apart from those the fill adds: with 3 before and 10
        // after, indices 3 to 9 are new.
        filledBefore[c] = c->gGems.size();
    }
    // These steps change the live objects and not the JSON; the rest of the function carries their
    // results over.
    LevelAuthoring::FillContainers(*root, source.seed);
    LevelAuthoring::CollectKeyPins(*root);
    LevelAuthoring::SavePinPositions(*root);

    // The particles the fill made, as instances of their template with what the fill drew.
    std::map<std::string, Json> freshLook; // template name -> a plain copy, serialized
    std::vector<std::pair<Json*, Json>> newChildren;
    BakeReport r;
    for (SpawnObject* c : containers) {
        if (c->gGems.size() == filledBefore[c]) {
            continue;
        }
        auto anchor = nodeOf.find(&c->gameObject());
        if (anchor == nodeOf.end()) {
            errors.push_back({file, c->gameObject().name, "SpawnObject",
                              "a container must be an object of the level file itself to be filled"});
            continue;
        }
        const std::string containerId = c->gameObject().contentId;
        // One plain copy per template serves all containers that use it. It is destroyed once
        // serialized, so it does not stay in the world.
        if (freshLook.count(c->gInstantiate) == 0) {
            SceneObject* plain = Content::Instantiate(world, c->gInstantiate, Vec2{}, nullptr, &errors);
            if (plain == nullptr) {
                continue;
            }
            freshLook[c->gInstantiate] = Content::Serialize(*plain);
            world.DestroyImmediate(*plain);
        }
        const Json& fresh = freshLook[c->gInstantiate];
        std::unordered_map<std::string, std::string> freshPaths;
        IndexPaths(fresh, "", freshPaths);
        Json kids = Json::array();
        for (size_t i = filledBefore[c]; i < c->gGems.size(); ++i) {
            Unit* unit = c->gGems[i].Get();
            if (unit == nullptr) {
                continue;
            }
            SceneObject& p = unit->gameObject();
            // The index counts on from the particles that were there before, so the fourth entry
            // of a container called box is box.p3.
            const std::string id = containerId + ".p" + std::to_string(i);
            Json live = Content::Serialize(p);
            std::unordered_map<std::string, std::string> livePaths;
            IndexPaths(live, "", livePaths);
            Json override = Json::object();
            Differ differ{livePaths, freshPaths, errors, file, c->gameObject().name + "/" + id};
            differ.Node(live, fresh, "", true, override);
            Json node = Json::object();
            node["prefab"] = c->gInstantiate;
            node["id"] = id;
            Vec2 pos = p.transform.localPosition();
            node["position"] = Tidy(Json::array({pos.x, pos.y}));
            if (!override.empty()) {
                node["override"] = std::move(override);
            }
            // The live particle takes the id of its new node, because writing gGems further down
            // names each particle by its contentId. Without this the reference would be reported
            // as having no id.
            p.contentId = id;
            kids.push_back(std::move(node));
            ++r.particles;
        }
        newChildren.emplace_back(anchor->second, std::move(kids));
    }

    FieldWriter writer(nodeOf, file, errors);
    for (SpawnObject* c : containers) {
        writer.Write(*c, {"gGems", "loadObjectChild", "randomDisplayEffect"});
    }
    if (MapLevelManager* layout = root->GetComponent<MapLevelManager>()) {
        writer.Write(*layout, {"lstAllStick", "loadListStick"});
        r.keyPins = static_cast<int>(layout->lstAllStick.size());
    }
    for (StickBarrier* pin : root->GetComponentsInChildren<StickBarrier>(true)) {
        writer.Write(*pin, {"vStartPos", "vEndPos"});
        ++r.pins;
    }
    // Children last: appending moves the nodes that the writes above point into.
    for (auto& [node, kids] : newChildren) {
        Json& list = (*node)["children"];
        // A node without children has just been given a null by operator[], which becomes an array
        // here. Children from the source keep their places and the particles follow them.
        if (!list.is_array()) {
            list = Json::array();
        }
        for (Json& k : kids) {
            list.push_back(std::move(k));
        }
    }
    // Gathered after all writes, because references added by the bake may be the sole use of an id
    // it gave out.
    std::set<std::string> used;
    CollectStrings(level, {}, used);
    DropUnusedIds(level, nodes.given, used);
    world.DestroyImmediate(*root);

    if (errors.size() != before) {
        return false;
    }
    baked = std::move(level);
    if (report != nullptr) {
        *report = r;
    }
    return true;
}

namespace {
// Puts a value on one line when it fits, and otherwise opens it with one element per line, two
// spaces further in. Scalars and empty containers stay whole at any length.
void Format(const Json& v, int indent, std::string& out) {
    std::string flat = v.dump();
    // The indent counts towards the 110: at indent 4, a value of 106 characters stays on one line
    // and one of 107 is opened. The key in front is not counted.
    if (flat.size() + static_cast<size_t>(indent) <= 110 || (!v.is_object() && !v.is_array()) || v.empty()) {
        out += flat;
        return;
    }
    const std::string pad(static_cast<size_t>(indent + 2), ' ');
    const bool object = v.is_object();
    out += object ? "{\n" : "[\n";
    size_t i = 0;
    for (auto it = v.begin(); it != v.end(); ++it, ++i) {
        out += pad;
        if (object) {
            // dump() adds the quotes and escapes the key as JSON asks.
            out += Json(it.key()).dump() + ": ";
        }
        Format(it.value(), indent + 2, out);
        out += i + 1 < v.size() ? ",\n" : "\n";
    }
    out += std::string(static_cast<size_t>(indent), ' ') + (object ? "}" : "]");
}
} // namespace

std::string FormatLevelJson(const Json& doc) {
    std::string out;
    Format(doc, 0, out);
    out += '\n';
    return out;
}

// Returns the baked level as text without saving it, which lets a caller compare it with the file
// already there. text is left alone when reading or baking fails.
bool BakeFile(const std::string& sourceFile, std::string& text, ContentErrors& errors, BakeReport* report) {
    LevelSource source;
    if (!ReadSource(sourceFile, source, errors)) {
        return false;
    }
    Json baked;
    if (!Bake(source, baked, errors, report)) {
        return false;
    }
    text = FormatLevelJson(baked);
    return true;
}

} // namespace kast::level_tool
