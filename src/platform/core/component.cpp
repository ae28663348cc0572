/*
 * Keeps a component's enabled state and its timed sequences, and reaches transform, world, name
 * and tag through the scene object it sits on. A change of the enabled state goes to the world
 * first and to the hooks second. Stopped and finished sequences are only marked while ticking; a
 * separate pass erases them.
 */
#include "platform/core/component.h"

#include "platform/core/log.h"
#include "platform/core/scene_object.h"
#include "platform/core/world.h"

#include <algorithm>

namespace kast {

Component::~Component() = default;

Transform& Component::transform() const {
    return m_object->transform;
}
World& Component::world() const {
    return m_object->world();
}
const std::string& Component::name() const {
    return m_object->name;
}
const std::string& Component::tag() const {
    return m_object->tag;
}
bool Component::CompareTag(std::string_view t) const {
    return m_object->tag == t;
}

bool Component::isActiveAndEnabled() const {
    return m_enabled && !m_destroyQueued && m_object != nullptr && m_object->activeInHierarchy();
}

void Component::SetEnabled(bool enabled) {
    if (m_enabled == enabled) {
        return;
    }
    m_enabled = enabled;
    // The world is told even while the object is inactive; the hooks below need an active, awoken
    // component.
    if (m_object != nullptr) {
        if (enabled) {
            m_object->world().Wake(*this);
        } else {
            m_object->world().Sleep(*this);
        }
    }
    if (m_object == nullptr || !m_object->activeInHierarchy() || !m_awoken || m_destroyQueued) {
        return;
    }
    // The flag changes before the hook runs, so when OnEnable itself calls SetEnabled(false), the
    // nested call finds it set and runs the matching OnDisable.
    if (enabled && !m_enableCalled) {
        m_enableCalled = true;
        OnEnable();
    } else if (!enabled && m_enableCalled) {
        m_enableCalled = false;
        OnDisable();
    }
}

void Component::Describe(Fields& /*f*/) {}

RoutineId Component::StartRoutine(Routine routine) {
    if (!routine.Valid()) {
        return 0;
    }
    if (m_object == nullptr || !m_object->activeInHierarchy() || m_destroyQueued) {
        log::Warning("a timed sequence was not started: '", m_object != nullptr ? m_object->name : "?",
                     "' is inactive");
        return 0;
    }
    // Counting up before use makes the first id 1, so 0 can mean that nothing was started.
    RoutineId id = ++m_lastRoutineId;
    routine.Begin();
    // A sequence that ended in Begin, or switched its object off there, is not stored, yet the
    // caller still gets an id.
    if (routine.Done() || !m_object->activeInHierarchy()) {
        return id;
    }
    m_routines.push_back({id, std::move(routine), false});
    m_object->world().m_routineOwners.Add(*this);
    return id;
}

void Component::StopRoutine(RoutineId id) {
    for (auto& r : m_routines) {
        if (r.id == id) {
            r.stopped = true;
        }
    }
}

void Component::StopAllRoutines() {
    // Marked only: a routine may be the one asking, so frames are freed once none is running.
    for (auto& r : m_routines) {
        r.stopped = true;
    }
}

int Component::RunningRoutines() const {
    return static_cast<int>(std::count_if(m_routines.begin(), m_routines.end(), [](const RunningRoutine& r) {
        return !r.stopped && !r.routine.Done();
    }));
}

void Component::TickRoutines() {
    // The size is read again each turn, so a sequence started during a tick is ticked in this same
    // pass.
    for (size_t i = 0; i < m_routines.size(); ++i) {
        if (m_routines[i].stopped) {
            continue;
        }
        // Tick reads the handle before resuming, so a routine that starts another (and so moves
        // this vector) is safe.
        if (m_routines[i].routine.Tick()) {
            m_routines[i].stopped = true;
        }
        if (!m_object->activeInHierarchy() || m_destroyQueued) {
            StopAllRoutines();
            break;
        }
    }
}

// Erasing shifts slots and destroys sequences, so this must not run inside the loop of
// TickRoutines.
void Component::DropStoppedRoutines() {
    std::erase_if(m_routines, [](const RunningRoutine& r) { return r.stopped || r.routine.Done(); });
}

} // namespace kast
