/*
 * Turns JSON descriptions of objects into live objects of a World, and live objects back into
 * JSON. A build runs in a fixed order: Expand replaces template instances by plain nodes,
 * BuildNode creates objects and components from them, ResolveRefs binds references once their
 * targets exist, and CheckMovingBodies counts the physics load. The steps share one BuildState,
 * and faults are collected there instead of stopping at the first, so a single recorded error
 * makes Finish take the whole build down again. Serialize writes a subtree in the same format
 * BuildNode reads, which lets Clone be a Serialize followed by a Build.
 */
#include "platform/content/content.h"

#include <map>
#include <set>
#include <unordered_map>

#include "platform/content/content_limits.h"
#include "platform/core/json_text.h"
#include "platform/core/log.h"
#include "platform/core/type_registry.h"
#include "platform/physics/rigid_body_2d.h"

namespace kast {

namespace {

// Decides how an override key is understood in Expand: a key in this set replaces a value of the
// object itself, and a key outside it is taken for a component type.
const std::set<std::string> kObjectKeys = {"id",    "name",     "tag",        "layer",    "active", "position",
                                           "rotation", "scale", "components", "children", "$file", "prefab",
                                           "override", "$alias"};
// Keys of a component node that the builder handles itself, so CheckUnknown is told about them in
// addition to the fields Describe reads.
const std::set<std::string> kComponentReserved = {"type", "enabled", "$scope", "$file"};

// Stops a template that contains itself from recursing without end. A top object has depth 0 and
// each template adds 1, so 16 templates inside one another pass and the 17th is an error.
constexpr int kMaxPrefabDepth = 16;

// Everything one build shares: errors, references waiting for their target, ids seen.
struct BuildState {
    World* world = nullptr;
    ContentErrors errors;
    // Filled by the readers through ReadContext while BuildNode runs. The entries point at
    // reference fields of built components, so they are resolved before the build ends.
    std::vector<PendingRef> refs;
    // Keyed by the full scoped id, such as "a/pin". Template roots are entered a second time under
    // their alias.
    std::unordered_map<std::string, SceneObject*> ids;
    std::vector<SceneObject*> roots; // the top objects built so far, for undoing a failed build
    // Numbers the instances that have no id of their own, giving "#1", "#2" and so on.
    int generated = 0;
    int objects = 0; // object descriptions expanded, instances included
};

// The text under `key` of a content object; `fallback` when it has none or it is no text.
std::string TextOr(const Json& node, const char* key, const std::string& fallback) {
    if (node.is_object()) {
        auto it = node.find(key);
        if (it != node.end() && it->is_string()) {
            return it->get<std::string>();
        }
    }
    return fallback;
}

// Names an object in error messages: parent path "Table", name "Pin" and id "p1" give "Table/Pin
// (id p1)".
std::string ObjectLabel(const std::string& parentPath, const Json& node) {
    std::string name = TextOr(node, "name", "Object");
    std::string label = parentPath.empty() ? name : parentPath + "/" + name;
    if (std::string id = TextOr(node, "id", {}); !id.empty()) {
        label += " (id " + id + ")";
    }
    return label;
}

// Finds the object node a child path of names leads to inside an expanded template.
Json* FindByPath(Json& node, const std::string& path) {
    // An empty path or "." means the node itself, which is how an override reaches the root of the
    // template.
    if (path.empty() || path == ".") {
        return &node;
    }
    size_t slash = path.find('/');
    // Without a slash, find gives npos and substr takes the whole path, so head is then the last
    // name.
    std::string head = path.substr(0, slash);
    if (!node.contains("children") || !node["children"].is_array()) {
        return nullptr;
    }
    // The first child with a matching name decides: if the rest of the path is not found below it,
    // later children of the same name are not tried.
    for (Json& child : node["children"]) {
        if (TextOr(child, "name", {}) == head) {
            return slash == std::string::npos ? &child : FindByPath(child, path.substr(slash + 1));
        }
    }
    return nullptr;
}

// `depth` counts templates inside one another, `level` objects inside one another.
Json Expand(const Json& node, const std::string& file, const std::string& scope, BuildState& st, int depth,
            int level);

// Appends the expanded nodes to `out`, which may already hold children from a template. Nodes that
// come back null are left out, their error being recorded by then. The caller passes the level of
// the children, not of their parent.
void ExpandList(const Json& list, const std::string& file, const std::string& scope, BuildState& st, int depth,
                int level, Json& out) {
    for (const Json& child : list) {
        Json e = Expand(child, file, scope, st, depth, level);
        if (!e.is_null()) {
            out.push_back(std::move(e));
        }
    }
}

// Stamps components with the file and id scope they were written in. An instance ends up with
// components from its template and from its own node in one list, and after merging nothing else
// tells them apart. Entries that are no objects pass through so that BuildNode can report them.
Json ScopedComponents(const Json& comps, const std::string& file, const std::string& scope) {
    Json out = Json::array();
    for (const Json& c : comps) {
        Json copy = c;
        if (copy.is_object()) {
            copy["$scope"] = scope;
            copy["$file"] = file;
        }
        out.push_back(std::move(copy));
    }
    return out;
}

// Returns a node free of "prefab", with ids made unique by `scope`, or null when it cannot be
// used. The checks on level, count and depth come before any recursion, so they bound the work
// even for a small file that multiplies itself through templates.
Json Expand(const Json& node, const std::string& file, const std::string& scope, BuildState& st, int depth,
            int level) {
    if (!node.is_object()) {
        st.errors.push_back({file, {}, {}, "an object must be a JSON object {...}, found " + JsonExcerpt(node)});
        return nullptr;
    }
    if (level > ContentLimits::kObjectDepth) {
        st.errors.push_back({file, ObjectLabel({}, node), "children",
                             "objects nest deeper than " + std::to_string(ContentLimits::kObjectDepth) + " levels"});
        return nullptr;
    }
    // The counter keeps rising past the limit, but the error is recorded just for the first object
    // over it. BuildAll reads the same counter to see that the tree is incomplete.
    if (++st.objects > ContentLimits::kObjects) {
        if (st.objects == ContentLimits::kObjects + 1) {
            st.errors.push_back({file, ObjectLabel({}, node), {},
                                 "the template makes more than " + std::to_string(ContentLimits::kObjects) +
                                     " objects"});
        }
        return nullptr;
    }
    if (depth > kMaxPrefabDepth) {
        st.errors.push_back({file, ObjectLabel({}, node), "prefab", "templates nest too deep (a template that contains itself?)"});
        return nullptr;
    }
    if (!node.contains("prefab")) {
        // Works on a copy because the node may belong to a loaded document that other instances
        // expand again.
        Json out = node;
        out["$file"] = file;
        if (out.contains("id") && out["id"].is_string()) {
            // Inside an instance with scope "a/", the id "pin" becomes "a/pin", so two instances
            // of one template do not clash.
            out["id"] = scope + out["id"].get<std::string>();
        }
        if (node.contains("components") && node["components"].is_array()) {
            out["components"] = ScopedComponents(node["components"], file, scope);
        }
        if (node.contains("children") && node["children"].is_array()) {
            Json kids = Json::array();
            ExpandList(node["children"], file, scope, st, depth, level + 1, kids);
            out["children"] = std::move(kids);
        }
        return out;
    }

    if (!node["prefab"].is_string()) {
        st.errors.push_back({file, ObjectLabel({}, node), "prefab", "expected the name of a template"});
        return nullptr;
    }
    std::string prefabFile = Content::PrefabPath(node["prefab"].get<std::string>());
    // The document behind `base` has to stay valid while Expand walks it below, since that walk
    // can load further templates.
    const Json* base = Content::LoadJson(prefabFile, &st.errors);
    if (base == nullptr) {
        // Adds the place of use to the error LoadJson has just recorded. This relies on LoadJson
        // adding one whenever it returns null.
        st.errors.back().object = ObjectLabel({}, node);
        st.errors.back().field = "prefab";
        return nullptr;
    }
    std::string instanceId = TextOr(node, "id", {});
    // An instance without an id still needs a scope of its own, or the ids inside two such
    // instances would collide.
    if (instanceId.empty()) {
        instanceId = "#" + std::to_string(++st.generated);
    }
    std::string innerScope = scope + instanceId + "/";
    --st.objects; // the instance is the template's root, counted there
    // Only `depth` grows here. The template's root takes the place of the instance node, so the
    // nesting level of objects stays the same.
    Json out = Expand(*base, prefabFile, innerScope, st, depth + 1, level);
    if (out.is_null()) {
        return nullptr;
    }
    // The template's own root id stays reachable from inside it ("pin" in pin.json).
    if (out.contains("id") && out["id"].is_string()) {
        out["$alias"] = out["id"];
    }
    // Outside the template the instance goes by its own id. With an empty scope, instance "p1" of
    // a template whose root is "pin" gets the id "p1" and the alias "p1/pin".
    out["id"] = scope + instanceId;
    // Values given by the instance replace the template's whole. A position is not added to the
    // template's position, and keys the instance leaves out keep the template's value.
    for (const char* key : {"name", "tag", "layer", "active", "position", "rotation", "scale"}) {
        if (node.contains(key)) {
            out[key] = node[key];
        }
    }
    out["$file"] = file;
    if (node.contains("components") && node["components"].is_array()) {
        // Indexing creates a null entry when the template has no components, and the check below
        // turns that into an empty list. The instance's own components go after the template's, so
        // an override by type meets the template's first.
        Json& comps = out["components"];
        if (!comps.is_array()) {
            comps = Json::array();
        }
        for (Json& c : ScopedComponents(node["components"], file, scope)) {
            comps.push_back(std::move(c));
        }
    }
    if (node.contains("children") && node["children"].is_array()) {
        Json& kids = out["children"];
        if (!kids.is_array()) {
            kids = Json::array();
        }
        // Children added by the instance belong to the file around it, so they keep the outer
        // file, scope and depth instead of the template's.
        ExpandList(node["children"], file, scope, st, depth, level + 1, kids);
    }
    // Overrides come last and work on the merged result, so their paths can also reach children
    // this instance added.
    if (node.contains("override")) {
        const Json& ov = node["override"];
        if (!ov.is_object()) {
            st.errors.push_back({file, ObjectLabel({}, node), "override", "expected { \"child/path\": {...} }"});
            return out;
        }
        for (auto it = ov.begin(); it != ov.end(); ++it) {
            Json* target = FindByPath(out, it.key());
            if (target == nullptr || !it.value().is_object()) {
                st.errors.push_back({file, ObjectLabel({}, node), "override." + it.key(),
                                     "the template has no child at this path"});
                continue;
            }
            for (auto kv = it.value().begin(); kv != it.value().end(); ++kv) {
                // A key of the object itself is replaced whole, in contrast to components, whose
                // fields are merged one by one.
                if (kObjectKeys.count(kv.key()) != 0) {
                    (*target)[kv.key()] = kv.value();
                    continue;
                }
                // A component type: merge its fields into the first component of that type.
                bool found = false;
                if (target->contains("components") && (*target)["components"].is_array()) {
                    for (Json& c : (*target)["components"]) {
                        if (c.is_object() && TextOr(c, "type", {}) == kv.key() && kv.value().is_object()) {
                            // Fields not named in the override keep their value. The component
                            // also keeps its "$scope" and "$file" stamps, so a reference set here
                            // is looked up from inside the template first.
                            for (auto f = kv.value().begin(); f != kv.value().end(); ++f) {
                                c[f.key()] = f.value();
                            }
                            found = true;
                            break;
                        }
                    }
                }
                if (!found) {
                    st.errors.push_back({file, ObjectLabel({}, node), "override." + it.key() + "." + kv.key(),
                                         "the template has no such component or key here"});
                }
            }
        }
    }
    return out;
}

// Creates the object, then its components, then its children. Most faults are recorded without
// leaving the function, so one run can report many of them; undoing the objects is left to Finish.
SceneObject* BuildNode(const Json& node, Transform* parent, const std::string& parentPath, BuildState& st) {
    World& world = *st.world;
    std::string file = TextOr(node, "$file", {});
    std::string label = ObjectLabel(parentPath, node);
    // Kept apart from the label, which may carry an id suffix that would otherwise end up in the
    // middle of the children's labels.
    std::string path = parentPath.empty() ? TextOr(node, "name", "Object")
                                          : parentPath + "/" + TextOr(node, "name", "Object");
    ReadContext ctx;
    ctx.file = file;
    ctx.object = label;
    ctx.errors = &st.errors;
    ctx.refs = &st.refs;

    std::string name = "Object";
    if (node.contains("name")) {
        if (node["name"].is_string()) {
            name = node["name"].get<std::string>();
        } else {
            ctx.Error("name", "expected text");
        }
    }
    SceneObject& o = world.CreateObject(name, parent);
    // An empty parent path marks a top object, even when it is built under an existing `parent`.
    // Finish destroys just these roots and counts on their children going with them.
    if (parentPath.empty()) {
        st.roots.push_back(&o);
    }

    // The object's own keys go through a reader too, so they get the same checks (and ranges).
    JsonReader keys(node, ctx);
    keys("tag", o.tag);
    int layer = 0;
    keys("layer", layer);
    o.SetLayer(layer);
    Vec2 pos;
    float rot = 0.0f;
    Vec2 scale{1, 1};
    bool active = true;
    keys("position", pos);
    keys("rotation", rot);
    keys("scale", scale);
    keys("active", active);
    o.transform.SetLocalPosition(pos);
    o.transform.SetLocalRotation(rot);
    o.transform.SetLocalScale(scale);
    // Each key within its range can still add up, down a deep tree, to more than drawing and
    // physics take.
    const Vec2 wp = o.transform.position();
    const Vec2 ws = o.transform.lossyScale();
    // Written as a negated <= so that NaN, for which every comparison is false, is refused too. A
    // child at x = 3 below a parent at the origin, unrotated and scaled by 4, lies at 12 here.
    if (!(std::fabs(wp.x) <= ContentLimits::kWorldPosition && std::fabs(wp.y) <= ContentLimits::kWorldPosition)) {
        ctx.Error("position", "with its parents' places and scales the object lies farther than " +
                                  std::to_string(static_cast<int>(ContentLimits::kWorldPosition)) + " from the origin");
    }
    if (!(std::fabs(ws.x) <= ContentLimits::kWorldScale && std::fabs(ws.y) <= ContentLimits::kWorldScale)) {
        ctx.Error("scale", "with its parents' scales the object is scaled more than " +
                               std::to_string(static_cast<int>(ContentLimits::kWorldScale)) + " times");
    }
    std::string id;
    keys("id", id);
    // Comes after the reads above and lists the keys that are handled without this reader or were
    // added by Expand.
    keys.CheckUnknown({"name", "components", "children", "$file", "prefab", "override", "$scope", "$alias"});
    if (!id.empty()) {
        o.contentId = id;
        // emplace leaves an existing entry alone, so the first holder keeps the id and the second
        // becomes an error.
        if (!st.ids.emplace(id, &o).second) {
            ctx.Error("id", "the id '" + id + "' is used twice");
        }
    }
    if (std::string alias = TextOr(node, "$alias", {}); !alias.empty()) {
        // A taken alias is no error: an object that carries the same text as its real id keeps it.
        st.ids.emplace(alias, &o);
    }

    if (node.contains("components")) {
        if (!node["components"].is_array()) {
            ctx.Error("components", "expected a list of components");
        } else if (node["components"].size() > static_cast<size_t>(ContentLimits::kComponents)) {
            // Checked before the loop, so an oversized list creates no components at all.
            ctx.Error("components", "more than " + std::to_string(ContentLimits::kComponents) +
                                        " components on one object");
        } else {
            for (const Json& c : node["components"]) {
                if (!c.is_object()) {
                    ctx.Error("components", "a component must be an object {...}, found " + JsonExcerpt(c));
                    continue;
                }
                auto typeNode = c.find("type");
                if (typeNode == c.end() || !typeNode->is_string()) {
                    ctx.Error("components", typeNode == c.end() ? "a component needs a \"type\""
                                                                : "a component's \"type\" is the name of a type, found " +
                                                                      JsonExcerpt(*typeNode));
                    continue;
                }
                const std::string type = typeNode->get<std::string>();
                const ComponentRegistry::Entry* entry = ComponentRegistry::Find(type);
                if (entry == nullptr) {
                    ctx.Error(type, "no component type '" + type + "'");
                    continue;
                }
                std::unique_ptr<Component> comp = entry->create();
                // Components of one object can come from different files, so each gets a context
                // with its own scope and file for its references and errors.
                ReadContext cctx = ctx;
                cctx.component = type;
                cctx.scope = TextOr(c, "$scope", {});
                cctx.file = TextOr(c, "$file", file);
                JsonReader reader(c, cctx);
                bool enabled = true;
                reader("enabled", enabled);
                comp->SetEnabled(enabled);
                // The component is attached before Describe runs, so Describe can already reach
                // its object. `comp` is empty after the move, hence the returned pointer.
                // CheckUnknown has to follow Describe, which determines the fields that are known.
                Component* attached = o.AddComponent(std::move(comp));
                attached->Describe(reader);
                reader.CheckUnknown(kComponentReserved);
            }
        }
    }
    if (node.contains("children")) {
        if (!node["children"].is_array()) {
            ctx.Error("children", "expected a list of objects");
        } else {
            for (const Json& child : node["children"]) {
                BuildNode(child, &o.transform, path, st);
            }
        }
    }
    // Applied once the subtree stands but before Finish ends the batch, the same order by which
    // Finish keeps the objects of a failed build from waking.
    if (!active) {
        o.SetActive(false);
    }
    return &o;
}

// Finds a live object by its runtime id for "@" references. Empty slots and objects already queued
// for destruction count as not found.
SceneObject* FindInstance(World& world, uint64_t instanceId) {
    for (const auto& o : world.objects()) {
        if (o && o->instanceId() == instanceId && !o->IsDestroyQueued()) {
            return o.get();
        }
    }
    return nullptr;
}

// Runs after all nodes are built, so a reference may point to an object that comes later in the
// file or sits under another top object.
void ResolveRefs(BuildState& st) {
    for (PendingRef& p : st.refs) {
        SceneObject* target = nullptr;
        // "@42" names the object with instance id 42 that already lives in the world. Serialize
        // writes this form for targets outside the copied subtree.
        if (!p.target.empty() && p.target[0] == '@') {
            target = FindInstance(*st.world, std::strtoull(p.target.c_str() + 1, nullptr, 10));
        } else {
            // Innermost template first, then outwards: "a/b/" tries "a/b/x", "a/x", "x".
            std::string scope = p.scope;
            for (;;) {
                auto it = st.ids.find(scope + p.target);
                if (it != st.ids.end()) {
                    target = it->second;
                    break;
                }
                if (scope.empty()) {
                    break;
                }
                // Drops the last part of the scope. For "a/b/" the search starts at index 2,
                // before the closing slash, finds the slash at 1 and leaves "a/"; the next round
                // finds none and leaves "". Scopes from Expand hold a non-empty id and a slash, so
                // size() - 2 does not wrap.
                size_t cut = scope.find_last_of('/', scope.size() - 2);
                scope = cut == std::string::npos ? std::string() : scope.substr(0, cut + 1);
            }
        }
        if (target == nullptr) {
            ContentError e = p.where;
            e.message = "no object with id '" + p.target + "'";
            st.errors.push_back(std::move(e));
            continue;
        }
        // The id names an object, while the field may want something on it, such as a component.
        // The kind picks that out and gives null when the object lacks it.
        Object* resolved = p.kind->resolve(*target);
        if (resolved == nullptr) {
            ContentError e = p.where;
            e.message = "object '" + p.target + "' has no " + p.kind->typeName;
            st.errors.push_back(std::move(e));
            continue;
        }
        p.ref->Reset(resolved);
    }
}

// The count runs over all roots of the build together, so many small objects in one scene reach
// the limit just as one large template does.
void CheckMovingBodies(BuildState& st, const std::string& file) {
    int moving = 0;
    for (SceneObject* root : st.roots) {
        for (RigidBody2D* body : root->GetComponentsInChildren<RigidBody2D>(true)) {
            // The increment stands last in the condition, so just dynamic bodies that are no
            // particles are counted. Comparing with the limit plus one records a single error, at
            // the first body too many.
            if (body->bodyType() == RigidBody2D::BodyType::Dynamic && !body->particle() &&
                ++moving == ContentLimits::kMovingBodies + 1) {
                std::string path = body->gameObject().name;
                for (Transform* p = body->transform().parent(); p != nullptr; p = p->parent()) {
                    path = p->gameObject().name + "/" + path;
                }
                st.errors.push_back({file, path, "RigidBody2D",
                                     "more than " + std::to_string(ContentLimits::kMovingBodies) +
                                         " moving bodies (dynamic, not matter) in one template"});
            }
        }
    }
}

// Ends a build: on any error every object it made goes again, unwoken, and the errors are logged
// and handed on. True when the build stands.
bool Finish(World& world, BuildState& st, ContentErrors* errors) {
    if (!st.errors.empty()) {
        for (SceneObject* r : st.roots) {
            r->SetActive(false); // nothing of a broken template wakes
        }
    }
    // Called for good and failed builds alike, because BuildAll has opened a batch that must be
    // closed. The broken roots are destroyed only afterwards.
    world.EndBatch();
    if (st.errors.empty()) {
        return true;
    }
    for (const ContentError& e : st.errors) {
        log::Error(e.ToString());
    }
    for (SceneObject* r : st.roots) {
        world.DestroyImmediate(*r);
    }
    if (errors != nullptr) {
        errors->insert(errors->end(), st.errors.begin(), st.errors.end());
    }
    return false;
}

// Builds the objects `nodes` describe, each a top object (under `parent`). Whatever goes wrong
// inside stays inside: a fault the checks missed becomes an error of the file, not a crash.
bool BuildAll(World& world, const std::vector<const Json*>& nodes, const std::string& file, Transform* parent,
              BuildState& st) {
    st.world = &world;
    world.BeginBatch();
    try {
        for (const Json* node : nodes) {
            // Tested before Expand, which recurses into the node. A node that is too deep is
            // skipped, and the others are still examined so that their errors show up as well.
            if (!JsonDepthWithin(*node, ContentLimits::Text().depth)) {
                st.errors.push_back({file, {}, {}, "lists and objects nest deeper than " +
                                                       std::to_string(ContentLimits::Text().depth) + " levels"});
                continue;
            }
            Json expanded = Expand(*node, file, {}, st, 0, 1);
            // Past the object limit the tree has gaps, so it is not built. Other errors do not
            // prevent building, which lets BuildNode add what it finds; Finish removes the result.
            if (!expanded.is_null() && st.objects <= ContentLimits::kObjects) {
                BuildNode(expanded, parent, {}, st);
            }
        }
        ResolveRefs(st);
        CheckMovingBodies(st, file);
    } catch (const std::exception& e) {
        // Objects created before the exception are already listed in st.roots, so the recorded
        // error makes Finish remove them.
        st.errors.push_back({file, {}, {}, ContentError::kInternalFault + std::string(e.what())});
    }
    // No list is passed, so the errors stay in `st`. Build and LoadScene copy them to their
    // callers from there, which keeps them from being added twice.
    return Finish(world, st, nullptr);
}

} // namespace

SceneObject* Content::Build(World& world, const Json& node, const std::string& file, Transform* parent,
                            ContentErrors* errors) {
    BuildState st;
    if (!BuildAll(world, {&node}, file, parent, st)) {
        if (errors != nullptr) {
            errors->insert(errors->end(), st.errors.begin(), st.errors.end());
        }
        return nullptr;
    }
    return st.roots.empty() ? nullptr : st.roots.front();
}

SceneObject* Content::Instantiate(World& world, const std::string& prefab, Vec2 position, Transform* parent,
                                  ContentErrors* errors) {
    // Wraps the name in a node with just a "prefab" key, so an instance made by code takes the
    // same path and checks as one written in a file.
    Json node = {{"prefab", prefab}};
    SceneObject* root = Build(world, node, "<instance of " + prefab + ">", parent, errors);
    if (root != nullptr) {
        // Set after Build has returned, when the batch has already ended. It replaces the place
        // the template gave its root.
        root->transform.SetPosition(position);
    }
    return root;
}

namespace {
// A reference can point to an object, its transform or a component, but its written form names the
// owning object. ResolveRefs gets back from there to the wanted part through the reference's kind.
// A null target has no owner and gives null.
SceneObject* OwnerOf(Object* target) {
    if (auto* o = dynamic_cast<SceneObject*>(target)) {
        return o;
    }
    if (auto* t = dynamic_cast<Transform*>(target)) {
        return &t->gameObject();
    }
    if (auto* c = dynamic_cast<Component*>(target)) {
        return &c->gameObject();
    }
    return nullptr;
}

// The counterpart of BuildNode: values equal to the defaults used there, such as layer 0 or scale
// 1, are left out. Instances of templates are written in full, without "prefab". Ids come from the
// instance id, so they are distinct within the subtree and match what Serialize writes for
// references.
Json WriteNode(SceneObject& o, const JsonWriter::IdOf& idOf) {
    Json n = Json::object();
    n["id"] = "#" + std::to_string(o.instanceId());
    n["name"] = o.name;
    if (o.tag != "Untagged") {
        n["tag"] = o.tag;
    }
    if (o.layer() != 0) {
        n["layer"] = o.layer();
    }
    if (!o.activeSelf()) {
        n["active"] = false;
    }
    Vec2 p = o.transform.localPosition();
    n["position"] = Json::array({p.x, p.y});
    if (o.transform.localRotation() != 0.0f) {
        n["rotation"] = o.transform.localRotation();
    }
    Vec2 s = o.transform.localScale();
    if (s.x != 1.0f || s.y != 1.0f) {
        n["scale"] = Json::array({s.x, s.y});
    }
    Json comps = Json::array();
    for (const auto& c : o.components()) {
        const ComponentRegistry::Entry* entry = ComponentRegistry::Of(*c);
        if (entry == nullptr) {
            log::Warning("object '", o.name, "': a component of an unregistered type is not written");
            continue;
        }
        Json cj = Json::object();
        cj["type"] = entry->name;
        if (!c->enabled()) {
            cj["enabled"] = false;
        }
        JsonWriter w(cj, idOf);
        // The same Describe serves reading and writing, so a field added there takes part in
        // loading and copying at once.
        c->Describe(w);
        comps.push_back(std::move(cj));
    }
    if (!comps.empty()) {
        n["components"] = std::move(comps);
    }
    Json kids = Json::array();
    for (Transform* child : o.transform.children()) {
        kids.push_back(WriteNode(child->gameObject(), idOf));
    }
    if (!kids.empty()) {
        n["children"] = std::move(kids);
    }
    return n;
}
} // namespace

Json Content::Serialize(SceneObject& root) {
    JsonWriter::IdOf idOf = [&root](Object* target) -> Json {
        SceneObject* owner = OwnerOf(target);
        if (owner == nullptr) {
            return nullptr;
        }
        bool inside = owner->transform.IsChildOf(root.transform);
        // With root 7 and its child 9, a reference to the child becomes "#9", which the new build
        // finds among its own ids. A reference to object 3 elsewhere becomes "@3" and keeps
        // pointing at the live object, so such JSON makes sense only in a world where that object
        // exists.
        return (inside ? "#" : "@") + std::to_string(owner->instanceId());
    };
    return WriteNode(root, idOf);
}

SceneObject* Content::Clone(SceneObject& original, Vec2 position, Transform* parent) {
    // References between objects of the subtree lead to their copies, while references out of it
    // are shared with the original. A failed build gives null, with its errors going to the log.
    Json copy = Serialize(original);
    SceneObject* clone = Build(original.world(), copy, "<copy of " + original.name + ">", parent);
    if (clone != nullptr) {
        clone->name = original.name + "(Clone)";
        clone->transform.SetPosition(position);
        // Copies made by content ids of their own; the copy keeps the original's content id.
        std::vector<SceneObject*> stack{clone};
        // BuildNode stored the temporary "#" ids as content ids, so they are cleared throughout
        // the copied subtree before the root receives the original's.
        while (!stack.empty()) {
            SceneObject* o = stack.back();
            stack.pop_back();
            o->contentId.clear();
            for (Transform* t : o->transform.children()) {
                stack.push_back(&t->gameObject());
            }
        }
        clone->contentId = original.contentId;
    }
    return clone;
}

bool Content::LoadScene(World& world, const std::string& name, ContentErrors* errors) {
    std::string file = "scenes/" + name + ".json";
    ContentErrors local;
    const Json* scene = LoadJson(file, &local);
    if (scene == nullptr || !scene->is_object() || !scene->contains("objects") || !(*scene)["objects"].is_array()) {
        if (scene != nullptr) {
            local.push_back({file, {}, "objects", "a scene file holds { \"objects\": [ ... ] }"});
        }
        // These errors arise before BuildAll, so they are logged here. Those of the build itself
        // are logged by Finish and need just copying below.
        for (const ContentError& e : local) {
            log::Error(e.ToString());
        }
        if (errors != nullptr) {
            errors->insert(errors->end(), local.begin(), local.end());
        }
        return false;
    }
    // The pointers lead into the loaded scene document, which must stay unchanged until BuildAll
    // is done.
    std::vector<const Json*> nodes;
    for (const Json& node : (*scene)["objects"]) {
        nodes.push_back(&node);
    }
    BuildState st;
    // The objects share one BuildState, so they can refer to one another by id, and an error in
    // one of them undoes the whole scene.
    if (!BuildAll(world, nodes, file, nullptr, st)) {
        if (errors != nullptr) {
            errors->insert(errors->end(), st.errors.begin(), st.errors.end());
        }
        return false;
    }
    return true;
}

void Content::InstallSceneLoader(World& world) {
    // The callback passes no error list, so a scene loaded through the world reports its faults in
    // the log and by the returned false.
    world.SetSceneLoader([](World& w, const std::string& name) { return LoadScene(w, name); });
}

} // namespace kast
