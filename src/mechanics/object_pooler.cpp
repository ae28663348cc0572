/*
 * Keeps a list of deactivated copies and lends them out by their active state, with no separate
 * free list. Initialize fills the list through CreateObjectInPool; GetPooledObject scans it and
 * falls back on CreateObjectInPool when nothing is free; ShowAt adds placing and activating on
 * top. PooledObject, Parent and componentsToAdd must be set before Initialize, because each new
 * object reads them as it is made.
 */
#include "mechanics/object_pooler.h"

#include "platform/content/content.h"
#include "platform/core/log.h"
#include "platform/core/scene_object.h"
#include "platform/core/type_registry.h"
#include "platform/core/world.h"

namespace kast {

void ObjectPooler::Describe(Fields& f) {
    f("Parent", Parent);
    f("PooledObject", PooledObject);
    f("PooledObjects", PooledObjects);
    f("PoolLength", PoolLength);
    f("componentsToAdd", componentsToAdd);
}

void ObjectPooler::Initialize(int length) {
    PooledObjects.clear();
    for (int i = 0; i < length; ++i) {
        CreateObjectInPool();
    }
}

void ObjectPooler::Initialize(int length, std::vector<std::string> components) {
    // Stored first, because the creation loop reads this list for every object.
    componentsToAdd = std::move(components);
    Initialize(length);
}

SceneObject* ObjectPooler::CreateObjectInPool() {
    Transform* parent = Parent ? Parent.Get() : &transform();
    SceneObject* o = nullptr;
    if (!PooledObject.empty()) {
        // A copy keeps the template's name: an arrow from the pool is still "arrow".
        o = Content::Instantiate(world(), PooledObject, parent->position(), nullptr);
        if (o == nullptr) {
            log::Warning("pool '", name(), "': template '", PooledObject, "' did not build; an empty object stands in");
        }
    }
    // Reached with an empty template name as well as after a failed build, so the list still gains
    // one entry per call.
    if (o == nullptr) {
        o = &world().CreateObject(name() + " PooledObject");
    }
    o->SetActive(false);
    PooledObjects.emplace_back(o);
    for (const std::string& type : componentsToAdd) {
        const ComponentRegistry::Entry* entry = ComponentRegistry::Find(type);
        if (entry == nullptr) {
            log::Warning("pool '", name(), "': no component type '", type, "' to add");
            continue;
        }
        o->AddComponent(entry->create());
    }
    o->transform.SetParent(parent, true);
    return o;
}

// Nothing is reserved here: until the caller activates the object, a second call returns the same
// one. An object under an inactive parent also counts as free.
SceneObject* ObjectPooler::GetPooledObject() {
    for (const Ref<SceneObject>& r : PooledObjects) {
        if (SceneObject* o = r.Get(); o != nullptr && !o->activeInHierarchy()) {
            return o;
        }
    }
    return CreateObjectInPool();
}

SceneObject* ObjectPooler::ShowAt(Vec2 position) {
    SceneObject* o = GetPooledObject();
    o->transform.SetPosition(position);
    o->SetActive(true);
    return o;
}

void ObjectPooler::DisableAllObject() {
    for (const Ref<SceneObject>& r : PooledObjects) {
        // Tests the object's own flag, not the hierarchy's: an object whose parent is off would
        // otherwise be passed over and show again with that parent.
        if (SceneObject* o = r.Get(); o != nullptr && o->activeSelf()) {
            o->SetActive(false);
        }
    }
}

bool ObjectPooler::CheckPoolerObjectActive() const {
    for (const Ref<SceneObject>& r : PooledObjects) {
        if (const SceneObject* o = r.Get(); o != nullptr && o->activeInHierarchy()) {
            return true;
        }
    }
    return false;
}

} // namespace kast
