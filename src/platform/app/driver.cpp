/*
 * Steps a world at a fixed frame time and puts pointer input in between the steps. Tap, Swipe,
 * Hold and Run all advance through Frame, which feeds the script, updates the world and the sound,
 * closes the input frame and then moves the clock on. Script playback and direct gestures press
 * the same Input pointer.
 */
#include "platform/app/driver.h"

#include "platform/audio/audio.h"
#include "platform/input/input.h"
#include "platform/render/camera.h"

namespace kast {

Vec2 Driver::WorldToScreen(Vec2 world) {
    if (Camera* cam = Camera::main()) {
        return cam->WorldToScreenPoint(world);
    }
    // No camera: the play view, size 5, centred on the origin.
    const float aspect = static_cast<float>(Screen::width) / static_cast<float>(Screen::height);
    float h = Camera::FitHalfHeight(5.0f, aspect, 0.5625f) * 2.0f;
    float w = h * aspect;
    // The origin lands mid-screen (0 / w + 0.5 is half the width), and a larger world y gives a
    // larger screen y.
    return {(world.x / w + 0.5f) * static_cast<float>(Screen::width),
            (world.y / h + 0.5f) * static_cast<float>(Screen::height)};
}

void Driver::Frame() {
    // Must come before the world's update, so that the world sees a scripted touch in the frame it
    // falls due.
    FeedScript();
    m_world.Frame(m_frameTime);
    Audio::Backend().Update(m_frameTime);
    Input::EndFrame();
    m_elapsed += m_frameTime;
}

void Driver::Frames(int n) {
    for (int i = 0; i < n; ++i) {
        Frame();
    }
}

void Driver::Run(float seconds) {
    // The margin absorbs rounding in the summed clock: at a frame time of 0.01, 100 frames add up
    // to just under 1.0, and Run(1) would otherwise play a 101st.
    double end = m_elapsed + seconds - 1e-6;
    while (m_elapsed < end) {
        Frame();
    }
}

void Driver::Tap(Vec2 world) {
    Input::PointerDown(WorldToScreen(world));
    Frame();
    Input::PointerUp(WorldToScreen(world));
    Frame();
}

void Driver::Swipe(Vec2 from, Vec2 to, float seconds) {
    Input::PointerDown(WorldToScreen(from));
    Frame();
    // At least one move, so even a swipe shorter than a frame reaches `to`; 0.15 s at 1/60 gives 9
    // moves.
    int steps = std::max(1, static_cast<int>(seconds / m_frameTime));
    for (int i = 1; i <= steps; ++i) {
        Input::PointerMove(WorldToScreen(Vec2::Lerp(from, to, static_cast<float>(i) / static_cast<float>(steps))));
        Frame();
    }
    Input::PointerUp(WorldToScreen(to));
    Frame();
}

void Driver::Hold(Vec2 world, float seconds) {
    Input::PointerDown(WorldToScreen(world));
    Run(seconds);
    Input::PointerUp(WorldToScreen(world));
    Frame();
}

void Driver::Play(const InputScript& script) {
    // Only the address is kept, so the script must outlive its playback. The clock restarts at 0
    // because action times count from here.
    m_script = &script;
    m_next = 0;
    m_gesture = {};
    m_elapsed = 0.0;
}

void Driver::RunScript(const InputScript& script, float seconds) {
    Play(script);
    Run(seconds);
    m_script = nullptr;
}

void Driver::FeedScript() {
    if (m_script == nullptr) {
        return;
    }
    const double now = m_elapsed;
    if (m_gesture.active) {
        const InputAction& a = m_gesture.action;
        // A tap has no duration, so t is 1 and it is released on the frame after its press.
        double t = a.duration > 0 ? (now - m_gesture.start) / a.duration : 1.0;
        if (t >= 1.0) {
            Input::PointerUp(WorldToScreen(a.to));
            m_gesture.active = false;
        } else {
            Input::PointerMove(WorldToScreen(Vec2::Lerp(a.from, a.to, static_cast<float>(t))));
        }
        return; // one gesture at a time: the next waits for this release to be seen
    }
    if (m_next < m_script->actions.size() && m_script->actions[m_next].time <= now + 1e-6) {
        const InputAction& a = m_script->actions[m_next++];
        Input::PointerDown(WorldToScreen(a.from));
        // Timed from the actual press, not from a.time, so an action that had to wait still gets
        // its full duration.
        m_gesture = {true, a, now};
    }
}

} // namespace kast
