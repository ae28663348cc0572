/*
 * Handles the object's side of layer changes, activation, attaching components and calling them by
 * name. Switching the object's own flag and moving it to another parent both end in the world's
 * RefreshActivity, which is told whether the parent is active in the hierarchy. The object owns
 * its components, and the world is told of each one as it is attached.
 */
#include "platform/core/scene_object.h"

#include "platform/core/log.h"
#include "platform/core/type_registry.h"
#include "platform/core/world.h"

namespace kast {

SceneObject::SceneObject(World& world, std::string name_)
    : name(std::move(name_)), m_world(&world), m_instanceId(world.NextInstanceId()) {}

SceneObject::~SceneObject() = default;

void SceneObject::SetLayer(int layer) {
    if (layer < 0 || layer > 31) {
        log::Warning("object '", name, "': layer ", layer, " is outside 0..31; kept ", m_layer);
        return;
    }
    m_layer = layer;
    for (auto& c : m_components) {
        c->OnLayerChanged();
    }
}

void SceneObject::SetActive(bool active) {
    if (m_activeSelf == active) {
        return;
    }
    m_activeSelf = active;
    Transform* parent = transform.parent();
    // A root has no parent to hold it back, so it is treated as if its parent were active.
    m_world->RefreshActivity(*this, parent == nullptr || parent->gameObject().activeInHierarchy());
}

void SceneObject::OnParentChanged() {
    Transform* parent = transform.parent();
    m_world->RefreshActivity(*this, parent == nullptr || parent->gameObject().activeInHierarchy());
}

Component* SceneObject::Attach(std::unique_ptr<Component> component) {
    Component* c = component.get();
    // Set before the world hears of the component, because Component::GetComponent goes through
    // this pointer.
    c->m_object = this;
    m_components.push_back(std::move(component));
    m_world->Register(*c);
    if (!m_inBatch && m_activeInHierarchy) {
        m_world->ActivateComponent(*c);
    }
    return c;
}

int SceneObject::SendMessage(std::string_view method) { return SendMessage(method, std::string()); }

int SceneObject::SendMessage(std::string_view method, const std::string& argument) {
    int taken = 0;
    // Index loop: a handler may add components.
    for (size_t i = 0; i < m_components.size(); ++i) {
        Component* c = m_components[i].get();
        // Components already queued for destruction are passed over, and only a successful Invoke
        // raises the count.
        if (!c->m_destroyQueued && ComponentRegistry::Invoke(*c, method, argument)) {
            ++taken;
        }
    }
    return taken;
}

} // namespace kast
