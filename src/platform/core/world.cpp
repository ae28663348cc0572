/*
 * Drives the life of scene objects and components, from creation through waking, starting and
 * per-frame hooks to destruction. Frame fixes the order: starts, fixed steps, queued service
 * callbacks, Update, timed sequences, LateUpdate, then EndOfFrame, where queued destruction and a
 * pending scene load happen. Objects and components remember their slot in the world's vectors;
 * destruction only empties slots, and Compact later closes the gaps and renumbers. Flags on each
 * component pair OnEnable with OnDisable and keep Awake and Start from running twice, even when
 * hooks change the world around them.
 */
#include "platform/core/world.h"

#include "platform/core/log.h"
#include "platform/core/time.h"
#include "platform/services/main_thread_queue.h"

#include <algorithm>
#include <cstdint>

namespace kast {

World* World::s_current = nullptr;

World::World() {
    s_current = this;
    MainThreadQueue::BindToCurrentThread();
    Time::Reset();
    // Frame copies Time into this clock; zeroing it keeps a sequence begun before the first frame
    // from reading the previous world's values.
    RoutineClock::time = 0.0;
    RoutineClock::frame = 0;
}

World::~World() {
    // Tear down as a scene unload would, so every OnDestroy runs while the world still exists.
    std::vector<SceneObject*> roots = RootObjects();
    for (SceneObject* r : roots) {
        DestroyNow(*r);
    }
    m_objects.clear();
    // Systems go after the objects, so hooks run by the teardown above can still reach them
    // through System().
    m_systems.clear();
    MainThreadQueue::Clear(); // what services posted for this world has no one to run it
    // A newer world may already have taken over the pointer, which then has to stay.
    if (s_current == this) {
        s_current = nullptr;
    }
}

SceneObject& World::CreateObject(std::string name, Transform* parent) {
    auto obj = std::make_unique<SceneObject>(*this, std::move(name));
    SceneObject& o = *obj;
    // DestroyNow frees the object through this slot number, so it must match the position in
    // m_objects until Compact renumbers both.
    o.m_index = m_objects.size();
    m_objects.push_back(std::move(obj));
    if (m_batchDepth > 0) {
        o.m_inBatch = true;
        m_batchObjects.push_back(&o);
    }
    if (parent != nullptr) {
        o.transform.SetParent(parent, false);
    }
    return o;
}

void World::BeginBatch() {
    ++m_batchDepth;
}

void World::EndBatch() {
    // Batches nest and only the outermost end wakes anything: after two BeginBatch calls the first
    // EndBatch lowers the depth from 2 to 1 and returns, the second reaches 0 and goes on. An
    // unmatched call does nothing.
    if (m_batchDepth == 0 || --m_batchDepth > 0) {
        return;
    }
    std::vector<SceneObject*> built;
    // Taken out first, because a hook that runs below may open a batch of its own and fill the
    // member again.
    built.swap(m_batchObjects);
    // Every flag is cleared before the first hook runs, so a hook that switches a later object of
    // the batch on or off gets the normal treatment in RefreshActivity.
    for (SceneObject* o : built) {
        o->m_inBatch = false;
    }
    for (SceneObject* o : built) {
        // Asked at each object's turn, since an earlier object's Awake may have switched this one
        // off or queued its destruction.
        if (o->IsAlive() && o->activeInHierarchy() && !o->m_destroyQueued) {
            WakeObject(*o);
        }
    }
}

void World::Register(Component& c) {
    c.m_index = m_components.size();
    m_components.push_back(&c);
    Wake(c);
}

void World::Wake(Component& c) {
    if (!c.m_enabled || c.m_destroyQueued || c.m_object == nullptr || !c.m_object->m_activeInHierarchy) {
        return;
    }
    for (int hook = 0; hook < 3; ++hook) {
        // A set bit means the component has shown it lacks that hook; for Update (hook 1) the bit
        // tested is 1 << 1 = 2.
        if ((c.m_idle & (1u << hook)) == 0) {
            m_hooks[hook].Add(c);
        }
    }
    if (!c.m_started) {
        m_pendingStart.Add(c);
    }
}

// Leaves m_routineOwners alone, because timed sequences outlast the disabling of their component;
// only Unhook takes it off that list too.
void World::Sleep(Component& c) {
    for (ComponentList& list : m_hooks) {
        list.Remove(c);
    }
    m_pendingStart.Remove(c);
}

void World::Unhook(Component& c) {
    Sleep(c);
    m_routineOwners.Remove(c);
}

void World::ActivateComponent(Component& c) {
    if (c.m_destroyQueued) {
        return;
    }
    if (!c.m_awoken) {
        // Set before the call, so activation re-entered from inside Awake does not run it a second
        // time. A disabled component gets Awake as well, just not OnEnable.
        c.m_awoken = true;
        c.Awake();
    }
    // Checked after Awake, which may have disabled the component, switched its object off or
    // queued its destruction.
    if (c.m_enabled && !c.m_enableCalled && c.m_object->activeInHierarchy() && !c.m_destroyQueued) {
        c.m_enableCalled = true;
        c.OnEnable();
    }
}

void World::DeactivateComponent(Component& c) {
    // OnDisable answers an earlier OnEnable; a component that was never enabled skips it but still
    // loses its sequences.
    if (c.m_enableCalled) {
        c.m_enableCalled = false;
        c.OnDisable();
    }
    c.StopAllRoutines();
}

void World::WakeObject(SceneObject& o) {
    // Index loop: Awake may add components to its own object.
    for (size_t i = 0; i < o.m_components.size(); ++i) {
        // A hook of an earlier component may have switched the object off; the rest then wait for
        // the next activation.
        if (!o.activeInHierarchy()) {
            return;
        }
        ActivateComponent(*o.m_components[i]);
    }
}

void World::RefreshActivity(SceneObject& o, bool parentActive) {
    bool now = parentActive && o.m_activeSelf;
    if (now != o.m_activeInHierarchy) {
        o.m_activeInHierarchy = now;
        // Objects in an open batch only record their state here; EndBatch runs their hooks once
        // the whole batch is built.
        if (!o.m_inBatch) {
            if (now) {
                WakeObject(o);
            } else {
                for (size_t i = 0; i < o.m_components.size(); ++i) {
                    DeactivateComponent(*o.m_components[i]);
                }
            }
        }
        // Each asks for itself: a hook above may have changed it again.
        for (size_t i = 0; i < o.m_components.size(); ++i) {
            if (o.m_activeInHierarchy) {
                Wake(*o.m_components[i]);
            } else {
                Sleep(*o.m_components[i]);
            }
        }
    }
    // A copy: hooks may re-parent children.
    std::vector<Transform*> children = o.transform.children();
    for (Transform* child : children) {
        // Passes on the state as it stands after the hooks, not `now`, so children follow a change
        // that a hook made. A child with activeSelf true under an inactive parent comes out
        // inactive.
        RefreshActivity(child->gameObject(), o.m_activeInHierarchy);
    }
}

void World::Destroy(SceneObject& object) {
    if (object.m_destroyQueued) {
        return;
    }
    // Marks the object alone: Find skips it from now on, while its components keep their per-frame
    // hooks until EndOfFrame.
    object.m_destroyQueued = true;
    m_destroyQueue.push_back(&object);
}

void World::Destroy(Component& component) {
    if (component.m_destroyQueued) {
        return;
    }
    // Unlike a queued object, a queued component is passed over by the hook walks and sequence
    // ticks at once.
    component.m_destroyQueued = true;
    m_componentDestroyQueue.push_back(&component);
}

void World::DontDestroyOnLoad(SceneObject& object) {
    SceneObject& root = object.transform.root().gameObject();
    // The mark goes on the root because LoadSceneNow looks at roots only and destroys whole
    // subtrees.
    root.m_persistent = true;
}

SceneObject* World::Find(std::string_view name) const {
    for (const auto& o : m_objects) {
        // A slot is null between the destruction of its object and the next Compact.
        if (o && !o->m_destroyQueued && o->activeInHierarchy() && o->name == name) {
            return o.get();
        }
    }
    return nullptr;
}

SceneObject* World::FindWithTag(std::string_view tag) const {
    for (const auto& o : m_objects) {
        if (o && !o->m_destroyQueued && o->activeInHierarchy() && o->tag == tag) {
            return o.get();
        }
    }
    return nullptr;
}

std::vector<SceneObject*> World::FindGameObjectsWithTag(std::string_view tag) const {
    std::vector<SceneObject*> out;
    for (const auto& o : m_objects) {
        if (o && !o->m_destroyQueued && o->activeInHierarchy() && o->tag == tag) {
            out.push_back(o.get());
        }
    }
    return out;
}

std::vector<SceneObject*> World::RootObjects() const {
    std::vector<SceneObject*> out;
    for (const auto& o : m_objects) {
        // Inactive objects and those queued for destruction are included; callers filter for
        // themselves.
        if (o && o->transform.parent() == nullptr) {
            out.push_back(o.get());
        }
    }
    return out;
}

void World::RunPendingStarts() {
    // Start may create components that start in the same pass.
    m_pendingStart.Walk(SIZE_MAX, [](Component& c) {
        // Returning false takes the component off the waiting list, true keeps it for a later
        // pass.
        if (c.m_started) {
            return false;
        }
        if (!c.m_awoken || !c.isActiveAndEnabled()) {
            return true; // still being built
        }
        c.m_started = true;
        c.Start();
        return false;
    });
}

void World::Frame(float dt) {
    s_current = this;
    // A negative dt counts as 0, and the upper limit keeps one long stall from causing a long run
    // of fixed steps below.
    float raw = std::clamp(dt, 0.0f, Time::maximumDeltaTime);
    Time::unscaledDeltaTime = raw;
    float scaled = raw * Time::timeScale;
    Time::deltaTime = scaled;
    Time::time += scaled;
    ++Time::frameCount;
    RoutineClock::time = Time::time;
    RoutineClock::frame = Time::frameCount;

    RunPendingStarts();

    m_fixedAccumulator += scaled;
    const double fixed = Time::fixedDeltaTime;
    // Time left over carries into the next frame: with a fixed step of 0.02 and 0.05 accumulated,
    // two steps run and 0.01 remains. The small tolerance lets a sum that rounding left just short
    // of a step still count.
    while (m_fixedAccumulator + 1e-9 >= fixed) {
        m_fixedAccumulator -= fixed;
        Time::fixedTime += fixed;
        // Code inside a fixed step reads the step length as deltaTime; the frame's own value comes
        // back after the loop.
        Time::deltaTime = Time::fixedDeltaTime;
        ForEachWithHook(0, [](Component& c) { c.FixedUpdate(); });
        for (size_t i = 0; i < m_systems.size(); ++i) {
            m_systems[i]->FixedStep(Time::fixedDeltaTime);
        }
    }
    Time::deltaTime = scaled;

    // What outside services reported since the last frame reaches the game here, on this thread.
    MainThreadQueue::Drain();
    // A second pass, so components created by the fixed steps or the drained callbacks can start
    // before this frame's Update.
    RunPendingStarts();
    ForEachWithHook(1, [scaled](Component& c) { c.Update(scaled); });

    // Timed sequences keep running while their component is disabled, not while its object is off.
    m_routineOwners.Walk(m_components.size(), [](Component& c) {
        if (!c.m_destroyQueued && c.m_object->m_activeInHierarchy) {
            c.TickRoutines();
        }
        c.DropStoppedRoutines();
        // An owner with no sequences left drops off the list.
        return !c.m_routines.empty();
    });

    ForEachWithHook(2, [scaled](Component& c) { c.LateUpdate(scaled); });
    for (size_t i = 0; i < m_systems.size(); ++i) {
        m_systems[i]->LateFrame();
    }
    EndOfFrame();
}

void World::RunFor(float seconds, float dt) {
    // The margin stops rounding from adding a frame. From time 0, 0.02 seconds at a dt of 0.01 end
    // at 0.019999, so two frames run. Game time is what counts: a timeScale of 0.5 takes twice the
    // frames.
    double end = Time::time + seconds - 1e-6;
    while (Time::time < end) {
        Frame(dt);
    }
}

void World::Render(Renderer& renderer) {
    std::vector<WorldSystem*> order;
    for (const auto& s : m_systems) {
        order.push_back(s.get());
    }
    // Sorts a list of pointers, leaving the order in which systems step untouched; equal orders
    // draw in the order they were added.
    std::stable_sort(order.begin(), order.end(), [](const WorldSystem* a, const WorldSystem* b) {
        return a->RenderOrder() < b->RenderOrder();
    });
    for (WorldSystem* s : order) {
        s->Render(renderer);
    }
}

void World::BroadcastApplicationPause(bool paused) {
    // Counted up front, so components registered by a handler are not told of this event.
    size_t n = m_components.size();
    for (size_t i = 0; i < n; ++i) {
        if (Component* c = m_components[i]; c != nullptr && c->isActiveAndEnabled()) {
            c->OnApplicationPause(paused);
        }
    }
}

void World::BroadcastApplicationFocus(bool focused) {
    size_t n = m_components.size();
    for (size_t i = 0; i < n; ++i) {
        if (Component* c = m_components[i]; c != nullptr && c->isActiveAndEnabled()) {
            c->OnApplicationFocus(focused);
        }
    }
}

void World::BroadcastApplicationQuit() {
    size_t n = m_components.size();
    for (size_t i = 0; i < n; ++i) {
        if (Component* c = m_components[i]; c != nullptr && c->isActiveAndEnabled()) {
            c->OnApplicationQuit();
        }
    }
}

void World::RegisterScene(const std::string& name, std::function<void(World&)> build) {
    m_scenes[name] = std::move(build);
}

void World::LoadScene(const std::string& name) {
    // Only the name is kept, so the last call before the end of the frame wins.
    m_pendingScene = name;
}

bool World::LoadSceneNow(const std::string& name) {
    std::vector<SceneObject*> roots = RootObjects();
    for (SceneObject* r : roots) {
        if (!r->m_persistent && !r->IsDestroyQueued()) {
            r->m_destroyQueued = true;
            m_destroyQueue.push_back(r);
        }
    }
    // Destroy what the old scene held before the new one wakes.
    while (!m_destroyQueue.empty() || !m_componentDestroyQueue.empty()) {
        EndOfFrame();
    }
    // Set before building, so hooks that wake with the scene already see its name. It stays set if
    // the load fails.
    m_activeScene = name;
    bool ok = false;
    // A registered builder takes precedence over the scene loader.
    if (auto it = m_scenes.find(name); it != m_scenes.end()) {
        BeginBatch();
        it->second(*this);
        EndBatch();
        ok = true;
    } else if (m_sceneLoader) {
        ok = m_sceneLoader(*this, name);
    }
    if (!ok) {
        log::Error("scene '", name, "' could not be loaded");
    }
    return ok;
}

void World::EndOfFrame() {
    // Repeats because OnDisable and OnDestroy may queue more. Components go first: destroying an
    // object frees its components, and a queued pointer to one of them would dangle.
    while (!m_componentDestroyQueue.empty() || !m_destroyQueue.empty()) {
        std::vector<Component*> comps;
        comps.swap(m_componentDestroyQueue);
        for (Component* c : comps) {
            DestroyComponentNow(*c);
        }
        std::vector<SceneObject*> objs;
        objs.swap(m_destroyQueue);
        for (SceneObject* o : objs) {
            DestroyNow(*o);
        }
    }
    if (m_compactNeeded) {
        Compact();
    }
    if (!m_pendingScene.empty()) {
        std::string name;
        // Emptied before loading, because LoadSceneNow can call EndOfFrame again, which would find
        // the same scene still pending.
        name.swap(m_pendingScene);
        LoadSceneNow(name);
        if (m_compactNeeded) {
            Compact();
        }
    }
}

void World::DestroyComponentNow(Component& c) {
    SceneObject& o = *c.m_object;
    if (c.m_enableCalled) {
        c.m_enableCalled = false;
        c.OnDisable();
    }
    if (c.m_awoken) {
        c.OnDestroy();
    }
    // The slot is nulled rather than erased, so index loops in progress and the slot numbers of
    // other components stay right.
    m_components[c.m_index] = nullptr;
    Unhook(c);
    m_compactNeeded = true;
    auto it = std::find_if(o.m_components.begin(), o.m_components.end(),
                           [&c](const std::unique_ptr<Component>& p) { return p.get() == &c; });
    if (it != o.m_components.end()) {
        // This frees the component, so it has to come after the hooks and Unhook, and c must not
        // be used afterwards.
        o.m_components.erase(it);
    }
}

namespace {
void CollectSubtree(SceneObject& o, std::vector<SceneObject*>& out) {
    // Parents come before their children: A holding B holding C gives A, B, C. DestroyNow relies
    // on this both forwards and in reverse.
    out.push_back(&o);
    for (Transform* child : o.transform.children()) {
        CollectSubtree(child->gameObject(), out);
    }
}
} // namespace

void World::DestroyNow(SceneObject& root) {
    if (!root.IsAlive()) {
        return;
    }
    std::vector<SceneObject*> subtree;
    CollectSubtree(root, subtree);
    // Marked before any hook runs, so a hook that calls Destroy on something in this subtree
    // queues nothing.
    for (SceneObject* o : subtree) {
        o->m_destroyQueued = true;
        for (auto& c : o->m_components) {
            c->m_destroyQueued = true;
        }
    }
    // Disable parents first, destroy children first: a child's collider leaves its parent's body
    // before that body goes.
    for (SceneObject* o : subtree) {
        for (auto& c : o->m_components) {
            if (c->m_enableCalled) {
                c->m_enableCalled = false;
                c->OnDisable();
            }
        }
    }
    for (auto it = subtree.rbegin(); it != subtree.rend(); ++it) {
        for (auto& c : (*it)->m_components) {
            if (c->m_awoken) {
                c->OnDestroy();
            }
        }
    }
    // Freeing waits until every OnDestroy has run, so those hooks can still read the other objects
    // of the subtree.
    for (auto it = subtree.rbegin(); it != subtree.rend(); ++it) {
        SceneObject* o = *it;
        for (auto& c : o->m_components) {
            m_components[c->m_index] = nullptr;
            Unhook(*c);
        }
        o->transform.DetachFromParent();
        // A child still listed, such as one a hook attached during the teardown, must not keep a
        // pointer to a freed parent.
        for (Transform* child : o->transform.children()) {
            child->m_parent = nullptr;
        }
        o->transform.m_children.clear();
        // The object may die while its batch is open, and EndBatch would otherwise visit freed
        // memory.
        std::erase(m_batchObjects, o);
        m_objects[o->m_index].reset();
    }
    m_compactNeeded = true;
}

void World::Compact() {
    m_compactNeeded = false;
    std::erase_if(m_objects, [](const std::unique_ptr<SceneObject>& o) { return !o; });
    // Slot numbers must match positions again: with the middle of three objects gone, the last
    // moves from 2 to 1.
    for (size_t i = 0; i < m_objects.size(); ++i) {
        m_objects[i]->m_index = i;
    }
    std::erase(m_components, nullptr);
    for (size_t i = 0; i < m_components.size(); ++i) {
        m_components[i]->m_index = i;
    }
    // The walking lists keep creation order through the renumbering.
    for (ComponentList& list : m_hooks) {
        list.Pack();
    }
    m_pendingStart.Pack();
    m_routineOwners.Pack();
}

} // namespace kast
