#pragma once

#include "platform/core/object.h"
#include "platform/core/routine.h"

#include <cstdint>
#include <string>
#include <vector>

namespace kast {

class SceneObject;
class Transform;
class World;
class Fields;
class Collider2D;
struct Collision2D;

using RoutineId = uint64_t;

// A piece of behaviour or data on a scene object. The world calls the hooks below; a component
// overrides those it needs.
//
// Per frame: fixed steps (each: FixedUpdate of every component, one physics step, then contact
// messages), then Update, then timed sequences, then LateUpdate, then visibility.
class Component : public Object {
public:
    Component() = default;
    ~Component() override;

    SceneObject& gameObject() const { return *m_object; }
    Transform& transform() const;
    World& world() const;
    const std::string& name() const;
    const std::string& tag() const;
    bool CompareTag(std::string_view t) const;

    bool enabled() const { return m_enabled; }
    // Enabling or disabling runs OnEnable or OnDisable when the object is active.
    void SetEnabled(bool enabled);
    bool isActiveAndEnabled() const;

    template <class T> T* GetComponent() const;

    // Starts a timed sequence owned by this component; it runs at once up to its first wait.
    RoutineId StartRoutine(Routine routine);
    void StopRoutine(RoutineId id);
    void StopAllRoutines();
    int RunningRoutines() const;

    // The fields content files set, by name. Called for loading, saving and copying.
    virtual void Describe(Fields& f);

    // Runs once when the object first becomes active, after every object of its template exists
    // and every configured field is set.
    virtual void Awake() {}
    // Runs each time the component becomes active and enabled.
    virtual void OnEnable() {}
    // Runs once before the first Update (and before the first FixedUpdate) of an active component.
    virtual void Start() {}
    // Runs before each physics step of 0.02 s of game time.
    virtual void FixedUpdate() { m_idle |= kIdleFixedUpdate; }
    // Runs once per frame; dt is scaled game time.
    virtual void Update(float /*dt*/) { m_idle |= kIdleUpdate; }
    virtual void LateUpdate(float /*dt*/) { m_idle |= kIdleLateUpdate; }
    // Runs each time the component stops being active and enabled (also before OnDestroy).
    virtual void OnDisable() {}
    // Runs once when the component goes away: at the end of the frame of Destroy, or at a scene load.
    virtual void OnDestroy() {}
    virtual void OnTriggerEnter2D(Collider2D& /*other*/) {}
    virtual void OnTriggerExit2D(Collider2D& /*other*/) {}
    virtual void OnCollisionEnter2D(Collision2D& /*collision*/) {}
    virtual void OnCollisionExit2D(Collision2D& /*collision*/) {}
    // Runs when a renderer of this object stops being seen by the camera.
    virtual void OnBecameInvisible() {}
    // The app went to the background (true) or came back (false).
    virtual void OnApplicationPause(bool /*paused*/) {}
    virtual void OnApplicationFocus(bool /*focused*/) {}
    virtual void OnApplicationQuit() {}
    // Engine hook: the object's layer changed (colliders refilter).
    virtual void OnLayerChanged() {}

private:
    friend class SceneObject;
    friend class World;
    friend class ComponentList;
    struct RunningRoutine {
        RoutineId id;
        Routine routine;
        bool stopped = false;
    };
    void TickRoutines();
    void DropStoppedRoutines();

    SceneObject* m_object = nullptr;
    // The per-frame hooks a component does not override: the base versions mark themselves here
    // when first called, and the world calls them no more, so that hundreds of particles cost
    // nothing per frame for what they do not do.
    static constexpr uint8_t kIdleFixedUpdate = 1;
    static constexpr uint8_t kIdleUpdate = 2;
    static constexpr uint8_t kIdleLateUpdate = 4;
    uint8_t m_idle = 0;
    bool m_enabled = true;
    bool m_awoken = false;
    bool m_started = false;
    bool m_enableCalled = false; // OnEnable ran and OnDisable has not yet
    bool m_destroyQueued = false;
    uint8_t m_lists = 0; // the world's walking lists it is in, by their bits
    size_t m_index = 0;  // slot in the world's component list
    RoutineId m_lastRoutineId = 0;
    std::vector<RunningRoutine> m_routines;
};

} // namespace kast
