/*
 * Keeps one number, the offset of the content above its top position, and turns it into the
 * content's local y through Apply. Pointer events set the offset while a drag lasts and estimate a
 * velocity; Update takes over after release, coasting on that velocity or springing back to the
 * nearest end. EnsureStarted must read the authored position before anything else changes the
 * offset, so each entry point that may come first calls it or marks the view as started.
 */
#include "platform/ui/scroll_view.h"

#include "platform/core/fields.h"
#include "platform/core/scene_object.h"
#include "platform/core/time.h"
#include "platform/ui/widget.h"

#include <algorithm>
#include <cmath>

namespace kast {

namespace {
constexpr float kStopSpeed = 1.0f; // canvas units per second below which coasting stops
constexpr float kSettle = 0.1f;    // canvas units from the end at which the spring snaps home

// How far content pulled `over` past an end shows: less and less, never a whole viewport.
float Rubber(float over, float viewSize) {
    if (viewSize <= 0.0f) {
        return 0.0f;
    }
    // The shown distance nears viewSize but never reaches it: with a viewport of 550, a pull of
    // 100 shows 50 and a pull of 1000 shows 275. The sign keeps the direction of the pull.
    return (1.0f - 1.0f / (std::fabs(over) * 0.55f / viewSize + 1.0f)) * viewSize * mathf::Sign(over);
}

// A critically damped approach to `target` taking about `smoothTime` seconds.
float SmoothDamp(float current, float target, float& velocity, float smoothTime, float dt) {
    smoothTime = std::max(0.0001f, smoothTime);
    float omega = 2.0f / smoothTime;
    float x = omega * dt;
    float decay = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
    float change = current - target;
    float temp = (velocity + omega * change) * dt;
    velocity = (velocity - omega * temp) * decay;
    float out = target + (change + temp) * decay;
    // True once the step has reached or passed the target from the side it started on; stopping
    // there prevents a swing to the other side.
    if ((target - current > 0.0f) == (out > target)) {
        out = target;
        velocity = 0.0f;
    }
    return out;
}
} // namespace

void ScrollView::Describe(Fields& f) {
    f("content", content);
    f("inertia", inertia);
    f("decelerationRate", decelerationRate);
    f("elastic", elastic);
    f("elasticity", elasticity);
}

float ScrollView::ScrollRange() const {
    const Widget* view = widget();
    const Widget* c = content.Get();
    if (view == nullptr || c == nullptr) {
        return 0.0f;
    }
    return std::max(0.0f, c->size.y * std::fabs(c->transform().localScale().y) - view->size.y);
}

float ScrollView::TopContentY() const {
    const Widget* view = widget();
    const Widget* c = content.Get();
    if (view == nullptr || c == nullptr) {
        return 0.0f;
    }
    // The scaled height above the content's pivot: a height of 800 with pivot.y 0.5 puts the pivot
    // 400 below the viewport's top edge.
    float contentAbovePivot = (1.0f - c->pivot.y) * c->size.y * std::fabs(c->transform().localScale().y);
    return view->LocalRect().max.y - contentAbovePivot;
}

void ScrollView::EnsureStarted() {
    if (m_started) {
        return;
    }
    m_started = true;
    // Start from where the content was authored.
    if (const Widget* c = content.Get()) {
        // Content authored outside the scroll range is pulled to the nearest end.
        m_offset = std::clamp(c->transform().localPosition().y - TopContentY(), 0.0f, ScrollRange());
    }
    Apply();
}

void ScrollView::Start() {
    EnsureStarted();
}

float ScrollView::verticalNormalizedPosition() const {
    float range = ScrollRange();
    return range <= 0.0f ? 1.0f : mathf::Clamp01(1.0f - m_offset / range);
}

void ScrollView::SetVerticalNormalizedPosition(float position) {
    // Marks the view as started so that a later Start or Update does not replace this position
    // with the authored one.
    m_started = true;
    float p = std::isfinite(position) ? mathf::Clamp01(position) : 1.0f;
    // With a range of 400, position 0.25 gives an offset of 300.
    m_offset = (1.0f - p) * ScrollRange();
    m_velocity = 0.0f;
    Apply();
}

void ScrollView::Apply() {
    Widget* c = content.Get();
    if (c == nullptr) {
        return;
    }
    Vec2 p = c->transform().localPosition();
    c->transform().SetLocalPosition({p.x, TopContentY() + m_offset});
}

float ScrollView::ToLocalY(Vec2 canvasPoint) const {
    const Widget* view = widget();
    // Measuring in the viewport's own space keeps the content under the pointer when the viewport
    // is scaled.
    return view == nullptr ? canvasPoint.y : view->LocalToCanvas().Inverse().Apply(canvasPoint).y;
}

void ScrollView::Update(float /*dt*/) {
    EnsureStarted();
    const float dt = Time::unscaledDeltaTime;
    if (m_dragging || dt <= 0.0f || !content) {
        return;
    }
    const float range = ScrollRange();
    const bool outside = m_offset < 0.0f || m_offset > range;
    if (elastic && outside) {
        float target = std::clamp(m_offset, 0.0f, range);
        m_offset = SmoothDamp(m_offset, target, m_velocity, elasticity, dt);
        if (std::fabs(m_offset - target) < kSettle) {
            m_offset = target;
            m_velocity = 0.0f;
        }
    } else if (inertia && m_velocity != 0.0f) {
        // The power makes the slowdown independent of frame rate: at 0.135, two half-second steps
        // each leave about 0.367 of the speed, together 0.135.
        m_velocity *= std::pow(mathf::Clamp01(decelerationRate), dt);
        if (std::fabs(m_velocity) < kStopSpeed) {
            m_velocity = 0.0f;
        }
        m_offset += m_velocity * dt;
    } else {
        m_velocity = 0.0f;
    }
    if (!elastic && (m_offset < 0.0f || m_offset > range)) {
        m_offset = std::clamp(m_offset, 0.0f, range);
        m_velocity = 0.0f;
    }
    Apply();
}

void ScrollView::OnPointerDown(const UIPointerEvent& e) {
    EnsureStarted();
    m_dragging = true;
    m_velocity = 0.0f;
    m_dragStartOffset = m_offset;
    m_pressY = ToLocalY(e.pressPosition);
}

void ScrollView::OnPointerDrag(const UIPointerEvent& e) {
    if (!m_dragging) {
        return;
    }
    const float range = ScrollRange();
    const Widget* view = widget();
    const float viewSize = view != nullptr ? view->size.y : 0.0f;
    // Rebuilt from the press each time instead of summed from moves, so returning the pointer to
    // the press point restores the starting offset.
    float raw = m_dragStartOffset + (ToLocalY(e.position) - m_pressY);
    float shown = raw;
    if (!elastic) {
        shown = std::clamp(raw, 0.0f, range);
    } else if (raw < 0.0f) {
        shown = Rubber(raw, viewSize);
    } else if (raw > range) {
        shown = range + Rubber(raw - range, viewSize);
    }
    const float dt = Time::unscaledDeltaTime;
    if (dt > 0.0f) {
        float speed = (shown - m_offset) / dt;
        // Blends in the newest speed so one uneven frame does not decide the flick: a 0.02 s frame
        // counts for 0.2, and one of 0.1 s or longer replaces the old value.
        m_velocity = mathf::Lerp(m_velocity, speed, std::min(1.0f, dt * 10.0f));
    }
    m_offset = shown;
    Apply();
}

void ScrollView::OnPointerUp(const UIPointerEvent& e) {
    // The last movement must be taken in before m_dragging is cleared, because OnPointerDrag
    // ignores calls after that.
    if (e.delta.LengthSquared() > 0.0f) {
        OnPointerDrag(e);
    }
    m_dragging = false;
    if (!inertia) {
        m_velocity = 0.0f;
    }
}

} // namespace kast
