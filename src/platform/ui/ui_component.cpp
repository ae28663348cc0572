/*
 * Folds the tint, alpha and clip a UI subtree inherits into what its drawing uses. PushClip and
 * PopClip must pair up, since they share one stack whose top is mirrored to the renderer.
 */
#include "platform/ui/ui_component.h"

#include "platform/core/scene_object.h"
#include "platform/ui/widget.h"

#include <algorithm>

namespace kast {

Color UIDrawContext::Apply(Color c) const {
    return {c.r * tint.r, c.g * tint.g, c.b * tint.b, mathf::Clamp01(c.a * tint.a * alpha)};
}

void UIDrawContext::PushClip(const ScreenRect& rect) const {
    if (clipStack == nullptr || renderer == nullptr) {
        return;
    }
    ScreenRect r = rect;
    if (!clipStack->empty()) {
        const ScreenRect& top = clipStack->back();
        // A rect spanning x 0 to 100 under a top spanning 60 to 150 leaves x 60, width 40.
        // Rectangles that do not meet get size 0 rather than a negative one.
        float x0 = std::max(r.x, top.x);
        float y0 = std::max(r.y, top.y);
        float x1 = std::min(r.x + r.width, top.x + top.width);
        float y1 = std::min(r.y + r.height, top.y + top.height);
        r = {x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0)};
    }
    clipStack->push_back(r);
    renderer->SetClip(r);
}

void UIDrawContext::PopClip() const {
    if (clipStack == nullptr || renderer == nullptr || clipStack->empty()) {
        return;
    }
    clipStack->pop_back();
    if (clipStack->empty()) {
        renderer->ClearClip();
    } else {
        renderer->SetClip(clipStack->back());
    }
}

void UILook::Dim() {
    constexpr float kDimmed = 0.6f;
    constexpr float kDimmedAlpha = 0.85f;
    tint = {tint.r * kDimmed, tint.g * kDimmed, tint.b * kDimmed, tint.a * kDimmedAlpha};
}

void UILook::Darken(float k) {
    // Alpha is kept, so a held control darkens without turning more see-through, unlike Dim.
    tint = {tint.r * k, tint.g * k, tint.b * k, tint.a};
}

Widget* UIComponent::widget() const {
    return GetComponent<Widget>();
}

} // namespace kast
