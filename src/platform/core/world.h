#pragma once

#include "platform/core/component_list.h"
#include "platform/core/scene_object.h"

#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace kast {

class Renderer;

// An engine service that takes part in the frame: physics steps, visibility, rendering.
class WorldSystem {
public:
    virtual ~WorldSystem() = default;
    // One physics step of `dt` seconds, after every FixedUpdate of that step.
    virtual void FixedStep(float /*dt*/) {}
    // After LateUpdate, before the end of the frame.
    virtual void LateFrame() {}
    // Draws into the frame being rendered; lower orders draw first (the world before the UI).
    virtual void Render(Renderer& /*renderer*/) {}
    virtual int RenderOrder() const { return 0; }
};

// Everything that exists in a run: scene objects, the frame loop, scenes and engine systems.
// There is one world at a time; World::Current() reaches it from anywhere.
class World {
public:
    World();
    ~World();
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    static World* Current() { return s_current; }

    // Creates an active object; components added to it wake at once.
    SceneObject& CreateObject(std::string name, Transform* parent = nullptr);
    // Destroys at the end of this frame (the whole subtree).
    void Destroy(SceneObject& object);
    void Destroy(Component& component);
    // Destroys at once. Only for loaders and tools between frames, never from a hook.
    void DestroyImmediate(SceneObject& object) {
        DestroyNow(object);
        Compact();
    }
    // Keeps a root object (and everything under it) through scene loads.
    void DontDestroyOnLoad(SceneObject& object);

    // Loaders build a whole template inside a batch; its objects wake when the batch ends, after
    // every field and reference is set.
    void BeginBatch();
    void EndBatch();

    // Finds active objects, in creation order.
    SceneObject* Find(std::string_view name) const;
    SceneObject* FindWithTag(std::string_view tag) const;
    std::vector<SceneObject*> FindGameObjectsWithTag(std::string_view tag) const;
    template <class T> T* FindObjectOfType(bool includeInactive = false) const {
        for (const auto& o : m_objects) {
            if (o->m_destroyQueued || (!includeInactive && !o->activeInHierarchy())) {
                continue;
            }
            if (T* t = o->GetComponent<T>()) {
                return t;
            }
        }
        return nullptr;
    }
    template <class T> std::vector<T*> FindObjectsOfType(bool includeInactive = false) const {
        std::vector<T*> out;
        for (const auto& o : m_objects) {
            if (!o->m_destroyQueued && (includeInactive || o->activeInHierarchy())) {
                for (T* t : o->GetComponents<T>()) {
                    out.push_back(t);
                }
            }
        }
        return out;
    }
    const std::vector<std::unique_ptr<SceneObject>>& objects() const { return m_objects; }
    std::vector<SceneObject*> RootObjects() const;

    // One frame of `dt` real seconds.
    void Frame(float dt);
    // Runs frames of `dt` until `seconds` of game time have passed.
    void RunFor(float seconds, float dt = 1.0f / 60.0f);

    // Scenes: a builder per name fills the world with that scene's objects.
    using SceneBuilder = std::function<bool(World&, const std::string& name)>;
    void RegisterScene(const std::string& name, std::function<void(World&)> build);
    // Called for a scene name no registered builder knows (the content loader's scene files).
    void SetSceneLoader(SceneBuilder loader) { m_sceneLoader = std::move(loader); }
    // Takes effect at the end of the frame: everything not kept through loads is destroyed first.
    void LoadScene(const std::string& name);
    // Loads at once (start-up and tests).
    bool LoadSceneNow(const std::string& name);
    const std::string& activeScene() const { return m_activeScene; }
    bool sceneLoadPending() const { return !m_pendingScene.empty(); }

    // Engine systems, owned by the world; found by type.
    template <class T> T* System() const {
        for (const auto& s : m_systems) {
            if (auto* t = dynamic_cast<T*>(s.get())) {
                return t;
            }
        }
        return nullptr;
    }
    template <class T> T& AddSystem(std::unique_ptr<T> system) {
        T& ref = *system;
        m_systems.push_back(std::move(system));
        return ref;
    }

    uint64_t NextInstanceId() { return ++m_lastInstanceId; }

    // Draws one frame through every system that renders, in their order.
    void Render(Renderer& renderer);

    // The app's lifecycle, passed to every live component.
    void BroadcastApplicationPause(bool paused);
    void BroadcastApplicationFocus(bool focused);
    void BroadcastApplicationQuit();

private:
    friend class SceneObject;
    friend class Component;

    void Register(Component& c);
    void WakeObject(SceneObject& o);
    void ActivateComponent(Component& c);
    void DeactivateComponent(Component& c);
    void RefreshActivity(SceneObject& o, bool parentActive);
    void RunPendingStarts();
    void EndOfFrame();
    void DestroyNow(SceneObject& root);
    void DestroyComponentNow(Component& c);
    void Compact();
    // Every started, enabled, active component that has the hook (FixedUpdate 0, Update 1,
    // LateUpdate 2), in creation order. One that shows it has none leaves the hook's list.
    template <class F> void ForEachWithHook(int hook, F&& f) {
        const uint8_t idle = static_cast<uint8_t>(1u << hook);
        m_hooks[hook].Walk(m_components.size(), [&](Component& c) {
            if ((c.m_idle & idle) != 0) {
                return false;
            }
            if (c.m_started && !c.m_destroyQueued && c.m_enabled && c.m_object->m_activeInHierarchy) {
                f(c); // which may destroy it: not looked at again
            }
            return true;
        });
    }
    // The component may be walked for: it is enabled on an active object.
    void Wake(Component& c);
    // It is not: it leaves the hooks' lists and the wait for Start until it is again.
    void Sleep(Component& c);
    // It goes away: it leaves every list.
    void Unhook(Component& c);

    static World* s_current;
    std::vector<std::unique_ptr<SceneObject>> m_objects;
    std::vector<Component*> m_components; // every live component, in creation order; null = gone
    ComponentList m_pendingStart{8};      // yet to Start
    ComponentList m_hooks[3] = {ComponentList(1), ComponentList(2),
                                ComponentList(4)}; // FixedUpdate, Update, LateUpdate
    ComponentList m_routineOwners{16};             // running timed sequences
    std::vector<SceneObject*> m_destroyQueue;
    std::vector<Component*> m_componentDestroyQueue;
    std::vector<SceneObject*> m_batchObjects;
    std::vector<std::unique_ptr<WorldSystem>> m_systems;
    std::unordered_map<std::string, std::function<void(World&)>> m_scenes;
    SceneBuilder m_sceneLoader;
    std::string m_activeScene;
    std::string m_pendingScene;
    double m_fixedAccumulator = 0.0;
    int m_batchDepth = 0;
    uint64_t m_lastInstanceId = 0;
    bool m_compactNeeded = false;
};

} // namespace kast
