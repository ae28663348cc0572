/*
 * Flips an on/off state when a press is released inside, mirrors it onto the checkmark's active
 * flag, and reports real changes to the bindings first, then the listeners.
 */
#include "platform/ui/toggle.h"

#include "platform/core/fields.h"
#include "platform/core/scene_object.h"

namespace kast {

void Toggle::Describe(Fields& f) {
    f("isOn", isOn);
    f("interactable", interactable);
    f("checkmark", checkmark);
    f("onValueChanged", onValueChanged);
}

void Toggle::SetIsOnWithoutNotify(bool on) {
    isOn = on;
    if (SceneObject* mark = checkmark.Get()) {
        mark->SetActive(on);
    }
}

void Toggle::SetIsOn(bool on) {
    bool changed = on != isOn;
    SetIsOnWithoutNotify(on);
    if (!changed) {
        return;
    }
    // Both lists are copied so that a handler adding a listener or binding cannot invalidate these
    // loops; what it adds is not called for this change.
    std::vector<UICall> calls = onValueChanged;
    std::vector<std::function<void(bool)>> listeners = m_listeners;
    for (const UICall& call : calls) {
        call.Invoke(gameObject(), on ? "true" : "false");
    }
    for (const auto& listener : listeners) {
        listener(on);
    }
}

void Toggle::AdjustLook(UILook& look) const {
    if (!interactable) {
        look.Dim();
    } else if (m_pressed) {
        look.Darken(0.85f);
    }
}

void Toggle::OnPointerUp(const UIPointerEvent& e) {
    bool click = m_pressed && e.inside && interactable;
    // Cleared before SetIsOn, so handlers already find the press over.
    m_pressed = false;
    if (click) {
        SetIsOn(!isOn);
    }
}

} // namespace kast
