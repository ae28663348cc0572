/*
 * Turns a pointer position or a number into a clamped value, shows it on the fill and the handle,
 * and reports changes. Pointer input passes through SetNormalizedValue to SetValue, which tells
 * the bindings first and then the listeners.
 */
#include "platform/ui/slider.h"

#include "platform/core/fields.h"
#include "platform/core/scene_object.h"
#include "platform/ui/image.h"
#include "platform/ui/widget.h"

#include <cmath>
#include <sstream>

namespace kast {

void Slider::Describe(Fields& f) {
    f("minValue", minValue);
    f("maxValue", maxValue);
    f("value", value);
    f("wholeNumbers", wholeNumbers);
    f("interactable", interactable);
    f("fillImage", fillImage);
    f("handle", handle);
    f("onValueChanged", onValueChanged);
}

float Slider::Clamped(float v) const {
    // Sorting the ends allows a reversed range, where minValue is the larger.
    float lo = std::min(minValue, maxValue);
    float hi = std::max(minValue, maxValue);
    v = mathf::Clamp(std::isfinite(v) ? v : lo, lo, hi);
    return wholeNumbers ? std::round(v) : v;
}

float Slider::normalizedValue() const {
    float span = maxValue - minValue;
    // A reversed range works here too: from 10 to 0, the value 4 gives (4 - 10) / -10 = 0.6. Equal
    // ends would divide by zero, so they give 0.
    return std::fabs(span) < 1e-9f ? 0.0f : mathf::Clamp01((Clamped(value) - minValue) / span);
}

void Slider::SetValueWithoutNotify(float v) {
    value = Clamped(v);
    UpdateVisuals();
}

void Slider::SetValue(float v) {
    float before = value;
    SetValueWithoutNotify(v);
    if (value == before) {
        return;
    }
    std::ostringstream text;
    text << value;
    // The loops run over copies, so a callback may add a listener or edit the bindings without
    // breaking the iteration; an added listener first hears the next change.
    std::vector<UICall> calls = onValueChanged;
    std::vector<std::function<void(float)>> listeners = m_listeners;
    for (const UICall& call : calls) {
        call.Invoke(gameObject(), text.str());
    }
    for (const auto& listener : listeners) {
        listener(value);
    }
}

void Slider::UpdateVisuals() {
    float t = normalizedValue();
    if (Image* fill = fillImage.Get()) {
        fill->fillAmount = t;
    }
    Widget* w = widget();
    Widget* h = handle.Get();
    if (w != nullptr && h != nullptr) {
        Bounds r = w->LocalRect();
        Vec2 p = h->transform().localPosition();
        h->transform().SetLocalPosition({mathf::Lerp(r.min.x, r.max.x, t), p.y});
    }
}

void Slider::LateUpdate(float /*dt*/) {
    // Repeated each frame so that a direct write to `value` or a resized slider still shows
    // correctly.
    UpdateVisuals();
}

void Slider::AdjustLook(UILook& look) const {
    if (!interactable) {
        look.Dim();
    }
}

void Slider::FollowPointer(Vec2 canvasPoint) {
    Widget* w = widget();
    if (w == nullptr || !interactable) {
        return;
    }
    Bounds r = w->LocalRect();
    if (r.Size().x <= 0.0f) {
        return;
    }
    Vec2 local = w->LocalToCanvas().Inverse().Apply(canvasPoint);
    SetNormalizedValue((local.x - r.min.x) / r.Size().x);
}

} // namespace kast
