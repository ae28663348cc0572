#include "platform/core/routine.h"

#include <exception>

#include "platform/core/log.h"

namespace kast {

double RoutineClock::time = 0.0;
uint64_t RoutineClock::frame = 0;

void Routine::promise_type::unhandled_exception() {
    // Game logic throws nothing; if something below it does, end this sequence and keep the frame.
    try {
        std::rethrow_exception(std::current_exception());
    } catch (const std::exception& e) {
        log::Error("a timed sequence stopped on an exception: ", e.what());
    } catch (...) {
        log::Error("a timed sequence stopped on an unknown exception");
    }
}

void Routine::Begin() {
    if (m_handle && !m_handle.done()) {
        m_handle.resume();
    }
}

bool Routine::Tick() {
    if (!m_handle || m_handle.done()) {
        return true;
    }
    return TickHandle(m_handle);
}

bool Routine::TickHandle(Handle h) {
    if (h.done()) {
        return true;
    }
    auto& p = h.promise();
    switch (p.wait) {
    case promise_type::Wait::Child:
        if (!TickHandle(p.child)) {
            return false;
        }
        p.child.destroy();
        p.child = {};
        break;
    case promise_type::Wait::Seconds:
        // A small tolerance so that 30 frames of 1/60 s end a 0.5 s wait, not 31.
        if (p.waitFrame == RoutineClock::frame || RoutineClock::time + 1e-6 < p.resumeAt) {
            return false;
        }
        break;
    case promise_type::Wait::Frame:
        if (p.waitFrame == RoutineClock::frame) {
            return false;
        }
        break;
    case promise_type::Wait::Until:
        if (p.waitFrame == RoutineClock::frame || !p.until()) {
            return false;
        }
        p.until = nullptr;
        break;
    case promise_type::Wait::None:
        break;
    }
    p.wait = promise_type::Wait::None;
    h.resume();
    return h.done();
}

bool Routine::await_suspend(Handle parent) noexcept {
    // The nested routine now belongs to the caller's frame; start it at once, like a fresh start.
    Handle child = std::exchange(m_handle, {});
    child.resume();
    if (child.done()) {
        child.destroy();
        return false; // finished without waiting: the caller goes straight on
    }
    parent.promise().child = child;
    parent.promise().wait = promise_type::Wait::Child;
    return true;
}

void WaitSeconds::await_suspend(Routine::Handle h) const noexcept {
    auto& p = h.promise();
    p.wait = Routine::promise_type::Wait::Seconds;
    p.resumeAt = RoutineClock::time + static_cast<double>(seconds);
    p.waitFrame = RoutineClock::frame;
}

void NextFrame::await_suspend(Routine::Handle h) const noexcept {
    auto& p = h.promise();
    p.wait = Routine::promise_type::Wait::Frame;
    p.waitFrame = RoutineClock::frame;
}

void WaitUntil::await_suspend(Routine::Handle h) const noexcept {
    auto& p = h.promise();
    p.wait = Routine::promise_type::Wait::Until;
    p.until = condition;
    p.waitFrame = RoutineClock::frame;
}

} // namespace kast
