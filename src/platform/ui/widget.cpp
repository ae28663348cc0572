/*
 * Works out where a UI object's rectangle lies, whether a point falls on it and how opaque it is.
 * The answers are computed afresh on each call from the widget's fields and the transform tree, so
 * a moved or faded parent shows up at once.
 */
#include "platform/ui/widget.h"

#include "platform/core/fields.h"
#include "platform/core/scene_object.h"
#include "platform/render/shape_paths.h"
#include "platform/ui/canvas.h"

#include <cmath>

namespace kast {

void Widget::Describe(Fields& f) {
    f("size", size);
    f("pivot", pivot);
    f("anchor", anchor);
    f("alpha", alpha);
    f("raycastTarget", raycastTarget);
}

Bounds Widget::LocalRect() const {
    // A size of 100 by 100 with the pivot at (0.5, 0.5) gives corners (-50, -50) and (50, 50).
    Vec2 lo{-pivot.x * size.x, -pivot.y * size.y};
    return {lo, lo + size};
}

Affine2 Widget::LocalToCanvas() const {
    return Canvas::LocalToCanvas(gameObject());
}

Bounds Widget::RectInCanvas() const {
    return shape_paths::Transformed(LocalRect(), LocalToCanvas());
}

bool Widget::Contains(Vec2 canvasPoint) const {
    return Contains(LocalToCanvas(), LocalRect(), canvasPoint);
}

bool Widget::Contains(const Affine2& localToCanvas, const Bounds& localRect, Vec2 canvasPoint) {
    float det = localToCanvas.a * localToCanvas.d - localToCanvas.b * localToCanvas.c;
    if (std::fabs(det) < 1e-9f) {
        return false; // collapsed to nothing (a popup scaled to zero)
    }
    return localRect.Contains(localToCanvas.Inverse().Apply(canvasPoint));
}

float Widget::EffectiveAlpha() const {
    // Disabled widgets are skipped, and the canvas object's own widget still counts because the
    // stop comes after the multiplication.
    float a = 1.0f;
    for (const Transform* t = &transform(); t != nullptr; t = t->parent()) {
        if (const Widget* w = t->gameObject().GetComponent<Widget>(); w != nullptr && w->enabled()) {
            a *= w->alpha;
        }
        if (t->gameObject().GetComponent<Canvas>() != nullptr) {
            break;
        }
    }
    return a;
}

Canvas* Widget::canvas() const {
    return Canvas::Of(gameObject());
}

} // namespace kast
