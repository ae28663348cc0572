#pragma once

#include "platform/core/object.h"
#include "platform/ui/ui_call.h"
#include "platform/ui/ui_component.h"

#include <functional>
#include <vector>

namespace kast {

class Image;
class Widget;

// A horizontal value bar: `fillImage` shows the value as its fill amount and `handle` (a child of
// the slider) sits at the value along the slider's width. Pressing or dragging on it sets the
// value from the pointer. Setting `value` directly only moves the look; SetValue also tells the
// bindings and listeners.
class Slider : public UIComponent {
public:
    float minValue = 0.0f;
    float maxValue = 1.0f;
    float value = 0.0f;
    bool wholeNumbers = false;
    bool interactable = true;
    Ref<Image> fillImage;
    Ref<Widget> handle;
    std::vector<UICall> onValueChanged; // an empty argument sends the new value as text

    void Describe(Fields& f) override;
    template <class M> static void DescribeMethods(M& m) { m("SetInteractable", &Slider::SetInteractable); }

    // Clamped to min..max (and rounded for whole numbers); tells everyone when it changed.
    void SetValue(float v);
    void SetValueWithoutNotify(float v);
    float normalizedValue() const;
    void SetNormalizedValue(float t) { SetValue(mathf::Lerp(minValue, maxValue, mathf::Clamp01(t))); }
    void SetInteractable(bool v) { interactable = v; }
    void AddListener(std::function<void(float)> listener) { m_listeners.push_back(std::move(listener)); }

    // Moves the fill and the handle to the value.
    void UpdateVisuals();

    void Start() override { UpdateVisuals(); }
    void LateUpdate(float dt) override;
    void AdjustLook(UILook& look) const override;
    bool BlocksPointer() const override { return true; }
    bool AcceptsPointer() const override { return interactable; }
    bool KeepsDrag() const override { return true; }
    void OnPointerDown(const UIPointerEvent& e) override { FollowPointer(e.position); }
    void OnPointerDrag(const UIPointerEvent& e) override { FollowPointer(e.position); }

private:
    float Clamped(float v) const;
    void FollowPointer(Vec2 canvasPoint);
    std::vector<std::function<void(float)>> m_listeners;
};

} // namespace kast
