#pragma once

#include <coroutine>
#include <cstdint>
#include <functional>
#include <utility>

namespace kast {

// A timed sequence: a coroutine owned by the component that started it. It runs at once up to
// its first wait, then resumes once per frame after Update when its wait is over. Waits count
// scaled game time and last at least one frame. A routine dies with its object: deactivating or
// destroying the object stops it, so `this` is always valid inside.
//
//   Routine GameManager::IEWaitToShowWinLose(bool isWin) {
//       co_await WaitSeconds{0.5f};
//       ...
//   }
//   StartRoutine(IEWaitToShowWinLose(true));
class Routine {
public:
    struct promise_type {
        enum class Wait : uint8_t { None, Seconds, Frame, Until, Child };
        Wait wait = Wait::None;
        double resumeAt = 0.0;    // game time at which a Seconds wait ends
        uint64_t waitFrame = 0;   // frame the wait began in; never resumes in that frame
        std::function<bool()> until;
        std::coroutine_handle<promise_type> child; // owned nested routine being awaited

        Routine get_return_object() { return Routine{std::coroutine_handle<promise_type>::from_promise(*this)}; }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception();
        ~promise_type() {
            if (child) {
                child.destroy();
            }
        }
    };
    using Handle = std::coroutine_handle<promise_type>;

    Routine() = default;
    explicit Routine(Handle h) : m_handle(h) {}
    Routine(Routine&& o) noexcept : m_handle(std::exchange(o.m_handle, {})) {}
    Routine& operator=(Routine&& o) noexcept {
        if (this != &o) {
            Reset();
            m_handle = std::exchange(o.m_handle, {});
        }
        return *this;
    }
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine() { Reset(); }

    bool Valid() const { return static_cast<bool>(m_handle); }
    bool Done() const { return !m_handle || m_handle.done(); }

    // Runs the routine up to its first wait (what starting it does).
    void Begin();
    // Resumes the routine if its wait is over; returns true once it has finished.
    bool Tick();

    // Awaiting a routine runs it as a nested sequence; the caller goes on when it finishes.
    bool await_ready() const noexcept { return Done(); }
    bool await_suspend(Handle parent) noexcept;
    void await_resume() const noexcept {}

private:
    static bool TickHandle(Handle h);
    void Reset() {
        if (m_handle) {
            m_handle.destroy();
            m_handle = {};
        }
    }
    Handle m_handle;
};

// Waits this many seconds of scaled game time (at least one frame).
struct WaitSeconds {
    float seconds = 0.0f;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const noexcept;
    void await_resume() const noexcept {}
};

// Waits until the next frame.
struct NextFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const noexcept;
    void await_resume() const noexcept {}
};

// Waits until the condition holds, checked once per frame (never in the frame the wait began).
struct WaitUntil {
    std::function<bool()> condition;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const noexcept;
    void await_resume() const noexcept {}
};

// The clock routines read: the current game time and frame number. The world sets it each frame.
struct RoutineClock {
    static double time;
    static uint64_t frame;
};

} // namespace kast
