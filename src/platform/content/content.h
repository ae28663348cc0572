#pragma once

#include <functional>
#include <string>

#include "platform/content/content_error.h"
#include "platform/content/json_fields.h"
#include "platform/core/world.h"

namespace kast {

// Templates, scenes and other data files under the content folder, and the building of scene
// objects from them.
//
// An object in a template or scene file:
//   { "id": "pin1", "name": "Stick", "tag": "StickBarrie", "layer": 0, "active": true,
//     "position": [x, y], "rotation": degrees, "scale": [sx, sy],
//     "components": [ { "type": "StickBarrier", "enabled": true, "moveSpeed": 3, "head": "pin1/Head" } ],
//     "children": [ ... ] }
// An instance of another template takes that template's objects and overrides what it names:
//   { "prefab": "pin", "id": "pin1", "position": [0, 1],
//     "override": { "": { "StickBarrier": { "_moveType": "LEFT" } }, "Head": { "active": false } },
//     "components": [ extra components ], "children": [ extra children ] }
// Ids inside an instance are scoped by the instance id ("pin1/Head"); a reference is looked up
// in its own template first, then outwards. Positions are local to the parent.
class Content {
public:
    static void SetRoot(std::string folder);
    static const std::string& Root();
    // The content folder of this copy of the game: the installed one beside the executable
    // (<prefix>/share/kast/content for <prefix>/bin/kast, or a content folder next to it), else
    // the one of the source tree it was built from. Empty when none of them holds any scenes.
    static std::string LocateRoot();
    // True when `folder` looks like a content folder (it holds scenes/).
    static bool IsContentFolder(const std::string& folder);
    // Reads and caches a JSON file below the root; nullptr (and an error) when missing, broken or
    // past the limits of a content file (ContentLimits).
    static const Json* LoadJson(const std::string& relativePath, ContentErrors* errors = nullptr);
    static void ClearCache();
    // Serves `doc` for `relativePath` in place of the file until the cache is cleared: the level
    // tools play a level being edited as if its file were written.
    static void Provide(const std::string& relativePath, Json doc);
    // Reads a data file whose top level is one object into `target` through its Describe, logging
    // every error with the file and the key (and adding it to `errors` when given); `shape` is the
    // error for a file that is no object. Fields the file lacks or gets wrong keep their defaults.
    template <class T>
    static void ReadDescribed(const std::string& path, T& target, const char* shape, ContentErrors* errors = nullptr) {
        ReadDescribedWith(path, [&target](Fields& f) { target.Describe(f); }, shape, errors);
    }
    static void ReadDescribedWith(const std::string& path, const std::function<void(Fields&)>& describe,
                                  const char* shape, ContentErrors* errors = nullptr);
    // The same for a file already read; `path` names it in errors.
    static void ReadDescribedJson(const Json& node, const std::string& path,
                                  const std::function<void(Fields&)>& describe, const char* shape,
                                  ContentErrors* errors = nullptr);
    // "pin" names prefabs/pin.json; a path ending in .json is taken as it is.
    static std::string PrefabPath(const std::string& nameOrPath);

    // Builds a template at a world position. On any content error nothing is left in the world,
    // every error is logged, and nullptr comes back.
    static SceneObject* Instantiate(World& world, const std::string& prefab, Vec2 position,
                                    Transform* parent = nullptr, ContentErrors* errors = nullptr);
    // Builds an object description already in memory; `file` names it in errors.
    static SceneObject* Build(World& world, const Json& node, const std::string& file, Transform* parent = nullptr,
                              ContentErrors* errors = nullptr);

    // Copies a live object and everything under it, field by field. References inside the copy
    // point at the copy; references outside it keep their target.
    static SceneObject* Clone(SceneObject& original, Vec2 position, Transform* parent = nullptr);
    // Writes a live object and its subtree as a template.
    static Json Serialize(SceneObject& root);

    // Scene files: scenes/<name>.json holding { "objects": [ ... ] }.
    static bool LoadScene(World& world, const std::string& name, ContentErrors* errors = nullptr);
    // Makes World::LoadScene find scene files.
    static void InstallSceneLoader(World& world);
};

} // namespace kast
