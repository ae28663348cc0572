#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/object.h"
#include "platform/core/transform.h"

namespace kast {

class World;

// Anything in a scene: a name, a tag, a physics layer, a transform and an ordered list of
// components. Created and destroyed through the World.
class SceneObject : public Object {
public:
    SceneObject(World& world, std::string name);
    ~SceneObject() override;

    std::string name;
    std::string tag = "Untagged";
    std::string contentId; // the id the content file gave it, if any
    Transform transform{*this};

    World& world() const { return *m_world; }
    uint64_t instanceId() const { return m_instanceId; }
    bool CompareTag(std::string_view t) const { return tag == t; }

    int layer() const { return m_layer; }
    // Layers 0..31; physics refilters the object's colliders.
    void SetLayer(int layer);

    bool activeSelf() const { return m_activeSelf; }
    bool activeInHierarchy() const { return m_activeInHierarchy; }
    // Activation reaches the whole subtree: OnEnable/OnDisable, routines stopped, bodies switched.
    void SetActive(bool active);

    template <class T, class... Args> T* AddComponent(Args&&... args) {
        auto c = std::make_unique<T>(std::forward<Args>(args)...);
        T* raw = c.get();
        Attach(std::move(c));
        return raw;
    }
    // Adds a component made elsewhere (the content loader's factories).
    Component* AddComponent(std::unique_ptr<Component> component) { return Attach(std::move(component)); }

    template <class T> T* GetComponent() const {
        for (const auto& c : m_components) {
            if (auto* t = dynamic_cast<T*>(c.get()); t != nullptr && !c->m_destroyQueued) {
                return t;
            }
        }
        return nullptr;
    }
    template <class T> std::vector<T*> GetComponents() const {
        std::vector<T*> out;
        for (const auto& c : m_components) {
            if (auto* t = dynamic_cast<T*>(c.get()); t != nullptr && !c->m_destroyQueued) {
                out.push_back(t);
            }
        }
        return out;
    }
    // Searches this object, then its children depth first; inactive ones only when asked.
    template <class T> T* GetComponentInChildren(bool includeInactive = false) const {
        if (!includeInactive && !m_activeInHierarchy) {
            return nullptr;
        }
        if (T* t = GetComponent<T>()) {
            return t;
        }
        for (Transform* child : transform.children()) {
            if (T* t = child->gameObject().GetComponentInChildren<T>(includeInactive)) {
                return t;
            }
        }
        return nullptr;
    }
    template <class T> std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const {
        std::vector<T*> out;
        CollectInChildren<T>(out, includeInactive);
        return out;
    }
    template <class T> T* GetComponentInParent() const {
        for (const Transform* t = &transform; t != nullptr; t = t->parent()) {
            if (T* c = t->gameObject().GetComponent<T>()) {
                return c;
            }
        }
        return nullptr;
    }
    const std::vector<std::unique_ptr<Component>>& components() const { return m_components; }

    // Calls the method registered under this name on every component that has one
    // (animation events and button bindings). Returns how many components took it.
    int SendMessage(std::string_view method);
    int SendMessage(std::string_view method, const std::string& argument);

    bool IsDestroyQueued() const { return m_destroyQueued; }

private:
    friend class World;
    friend class Transform;
    friend class Component;
    Component* Attach(std::unique_ptr<Component> component);
    void OnParentChanged();
    template <class T> void CollectInChildren(std::vector<T*>& out, bool includeInactive) const {
        if (!includeInactive && !m_activeInHierarchy) {
            return;
        }
        for (const auto& c : m_components) {
            if (auto* t = dynamic_cast<T*>(c.get()); t != nullptr && !c->m_destroyQueued) {
                out.push_back(t);
            }
        }
        for (Transform* child : transform.children()) {
            child->gameObject().CollectInChildren<T>(out, includeInactive);
        }
    }

    World* m_world;
    uint64_t m_instanceId;
    int m_layer = 0;
    bool m_activeSelf = true;
    bool m_activeInHierarchy = true;
    bool m_destroyQueued = false;
    bool m_persistent = false; // survives scene loads (roots only)
    size_t m_index = 0;        // slot in the world's object list
    bool m_inBatch = false;    // built by a loader that wakes its objects when the whole template exists
    std::vector<std::unique_ptr<Component>> m_components;
};

template <class T> T* Component::GetComponent() const { return m_object->GetComponent<T>(); }

} // namespace kast
