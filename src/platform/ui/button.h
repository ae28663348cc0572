#pragma once

#include "platform/ui/ui_call.h"
#include "platform/ui/ui_component.h"

#include <functional>
#include <string>
#include <vector>

namespace kast {

// A pressable control. While held it shrinks to `pressedScale` and darkens (the whole subtree,
// label included); a release over it clicks: every `onClick` binding is sent, then the code
// listeners run. A button that is not interactable looks dimmed and ignores presses, though it
// still keeps them from reaching the game underneath.
class Button : public UIComponent {
public:
    bool interactable = true;
    std::vector<UICall> onClick;
    float pressedScale = 0.92f; // of the authored size, while held
    float pressedDarken = 0.8f; // colour multiplier while held
    float pressSeconds = 0.06f; // real seconds the press look takes to come and go

    void Describe(Fields& f) override;
    template <class M> static void DescribeMethods(M& m) {
        m("SetInteractable", &Button::SetInteractable);
        m("Click", &Button::Click);
    }

    void SetInteractable(bool value);
    // Clicks as a release over the button would (ignored while not interactable).
    void Click();
    void AddListener(std::function<void()> listener) { m_listeners.push_back(std::move(listener)); }
    void RemoveAllListeners() { m_listeners.clear(); }

    // Held down with the pointer still over it.
    bool isPressed() const { return m_pressed && m_over; }

    void Update(float dt) override;
    void OnDisable() override;
    void AdjustLook(UILook& look) const override;
    bool BlocksPointer() const override { return true; }
    bool AcceptsPointer() const override { return interactable; }
    void OnPointerDown(const UIPointerEvent& e) override;
    void OnPointerDrag(const UIPointerEvent& e) override;
    void OnPointerUp(const UIPointerEvent& e) override;
    void OnPointerCancel() override;

private:
    std::vector<std::function<void()>> m_listeners;
    bool m_pressed = false;
    bool m_over = false;
    bool m_clicking = false; // inside Click: a click from its own handlers is ignored
    float m_pressLook = 0.0f; // 0 at rest .. 1 fully pressed
};

} // namespace kast
