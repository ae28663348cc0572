#pragma once

#include <cstddef>

#include "platform/app/input_script.h"
#include "platform/core/world.h"

namespace kast {

// Plays a world frame by frame at a fixed frame time with no window: the headless runner,
// the level solver and scene tests all drive the game through it. Pointer actions are given
// in world units and mapped through the main camera to screen pixels.
class Driver {
public:
    explicit Driver(World& world, float frameTime = 1.0f / 60.0f) : m_world(world), m_frameTime(frameTime) {}

    World& world() { return m_world; }
    float frameTime() const { return m_frameTime; }
    // Game seconds since the driver began (its own clock, unaffected by time scale changes).
    double elapsed() const { return m_elapsed; }

    void Frame();
    void Frames(int n);
    void Run(float seconds);
    // Runs until `done` is true or `seconds` pass; true if `done` became true.
    template <class F> bool RunUntil(F&& done, float seconds) {
        double end = m_elapsed + seconds;
        while (m_elapsed < end) {
            if (done()) {
                return true;
            }
            Frame();
        }
        return done();
    }

    // A press and release on the next frames.
    void Tap(Vec2 world);
    // Press at `from`, move to `to` over `seconds`, release.
    void Swipe(Vec2 from, Vec2 to, float seconds = 0.15f);
    void Hold(Vec2 world, float seconds);

    // Feeds a script by its times while running; call Run afterwards (or RunScript).
    void Play(const InputScript& script);
    void RunScript(const InputScript& script, float seconds);

    static Vec2 WorldToScreen(Vec2 world);

private:
    void FeedScript();
    World& m_world;
    float m_frameTime;
    double m_elapsed = 0.0;
    // Script playback state.
    const InputScript* m_script = nullptr;
    size_t m_next = 0;
    struct Gesture {
        bool active = false;
        InputAction action;
        double start = 0.0;
    } m_gesture;
};

} // namespace kast
