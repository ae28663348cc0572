#pragma once

#include "platform/core/object.h"
#include "platform/ui/ui_call.h"
#include "platform/ui/ui_component.h"

#include <functional>
#include <vector>

namespace kast {

// An on/off switch: a click flips `isOn`, shows `checkmark` exactly while on, and tells the
// bindings (an empty argument sends "true" or "false") and the listeners.
class Toggle : public UIComponent {
public:
    bool isOn = false;
    bool interactable = true;
    Ref<SceneObject> checkmark;
    std::vector<UICall> onValueChanged;

    void Describe(Fields& f) override;
    template <class M> static void DescribeMethods(M& m) {
        m("SetIsOn", &Toggle::SetIsOn);
        m("SetInteractable", &Toggle::SetInteractable);
    }

    void SetIsOn(bool on);
    void SetIsOnWithoutNotify(bool on);
    void SetInteractable(bool v) { interactable = v; }
    void AddListener(std::function<void(bool)> listener) { m_listeners.push_back(std::move(listener)); }

    void Start() override { SetIsOnWithoutNotify(isOn); }
    void AdjustLook(UILook& look) const override;
    bool BlocksPointer() const override { return true; }
    bool AcceptsPointer() const override { return interactable; }
    void OnPointerDown(const UIPointerEvent& /*e*/) override { m_pressed = true; }
    void OnPointerUp(const UIPointerEvent& e) override;
    void OnPointerCancel() override { m_pressed = false; }

private:
    std::vector<std::function<void(bool)>> m_listeners;
    bool m_pressed = false;
};

} // namespace kast
