#pragma once

#include "platform/core/component.h"
#include "platform/core/fields.h"
#include "platform/core/math.h"

#include <string>
#include <vector>

namespace kast {

// Hands out reusable copies of one template: effects and arrows. A pooled object is free while
// inactive and in use while active; whoever takes one places and activates it, and gives it back
// by deactivating it (or lets its own behaviour do so). The pool only grows.
class ObjectPooler : public Component {
public:
    Ref<Transform> Parent;                    // where new objects go; the pool's own object when empty
    std::string PooledObject;                 // the content template copied for each new object
    std::vector<Ref<SceneObject>> PooledObjects; // every object made, in creation order
    int PoolLength = 0;                       // set to 10 when a pool manager makes the pool
    std::vector<std::string> componentsToAdd; // component types added to every new object

    // A new empty list, then `length` new objects.
    void Initialize(int length);
    void Initialize(int length, std::vector<std::string> components);
    // One more inactive object at the end of the pool.
    SceneObject* CreateObjectInPool();
    // The first inactive object by index; a new one when all are in use. Returned inactive.
    SceneObject* GetPooledObject();
    // Takes an object, puts it at `position` and activates it, as callers do with effects.
    SceneObject* ShowAt(Vec2 position);
    void DisableAllObject();
    bool CheckPoolerObjectActive() const;

    void Describe(Fields& f) override;
};

} // namespace kast
