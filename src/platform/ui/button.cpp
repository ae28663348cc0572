#include "platform/ui/button.h"

#include "platform/core/fields.h"
#include "platform/core/scene_object.h"
#include "platform/core/time.h"

namespace kast {

void Button::Describe(Fields& f) {
    f("interactable", interactable);
    f("onClick", onClick);
    f("pressedScale", pressedScale);
    f("pressedDarken", pressedDarken);
    f("pressSeconds", pressSeconds);
}

void Button::SetInteractable(bool value) {
    interactable = value;
    if (!value) {
        m_pressed = false;
    }
}

void Button::Click() {
    // A binding that sends "Click" back to this object would click again without end.
    if (!interactable || !isActiveAndEnabled() || m_clicking) {
        return;
    }
    m_clicking = true;
    // Copies: a handler may rebind the button (destruction waits for the end of the frame).
    std::vector<UICall> calls = onClick;
    std::vector<std::function<void()>> listeners = m_listeners;
    SceneObject& owner = gameObject();
    for (const UICall& call : calls) {
        call.Invoke(owner);
    }
    for (const auto& listener : listeners) {
        listener();
    }
    m_clicking = false;
}

void Button::Update(float /*dt*/) {
    // Real time: the press look answers the finger even while the game is paused.
    float target = isPressed() && interactable ? 1.0f : 0.0f;
    float step = pressSeconds > 0.0f ? Time::unscaledDeltaTime / pressSeconds : 1.0f;
    m_pressLook = mathf::MoveTowards(m_pressLook, target, step);
}

void Button::OnDisable() {
    m_pressed = false;
    m_over = false;
    m_pressLook = 0.0f;
}

void Button::AdjustLook(UILook& look) const {
    if (!interactable) {
        look.Dim();
        return;
    }
    if (m_pressLook > 0.0f) {
        look.scale *= mathf::Lerp(1.0f, pressedScale, m_pressLook);
        look.Darken(mathf::Lerp(1.0f, pressedDarken, m_pressLook));
    }
}

void Button::OnPointerDown(const UIPointerEvent& e) {
    m_pressed = true;
    m_over = e.inside;
}

void Button::OnPointerDrag(const UIPointerEvent& e) {
    m_over = e.inside;
}

void Button::OnPointerUp(const UIPointerEvent& e) {
    bool click = m_pressed && e.inside;
    m_pressed = false;
    m_over = false;
    if (click) {
        Click();
    }
}

void Button::OnPointerCancel() {
    m_pressed = false;
    m_over = false;
}

} // namespace kast
