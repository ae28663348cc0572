#pragma once

#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/core/transform.h"

namespace kast {

class Canvas;

// The rectangle of a UI object. The object's transform places its pivot point relative to the
// parent's pivot point (canvas units, y up); its scale and rotation apply to the whole subtree.
// `alpha` multiplies down the subtree, so fading a panel fades everything on it.
class Widget : public Component {
public:
    Vec2 size{100.0f, 100.0f}; // canvas units
    Vec2 pivot{0.5f, 0.5f};    // 0..1 across the rectangle; (0, 0) is the bottom left corner
    // For an object right under a canvas: the point of the screen (0..1 across it, (0, 0) the
    // bottom left) that its position keeps to when the screen is longer than the canvas's
    // reference shape. (0.5, 1) keeps a bar at the top edge of a tall phone; the centre, the
    // default, keeps a panel in the middle.
    Vec2 anchor{0.5f, 0.5f};
    float alpha = 1.0f;        // 0..1, multiplies down the subtree
    bool raycastTarget = true; // a press on it may stop here (when something on it blocks)

    void Describe(Fields& f) override;

    // The rectangle in the object's own space: origin at the pivot point.
    Bounds LocalRect() const;
    // The object's own space to canvas units, through every parent up to the canvas.
    Affine2 LocalToCanvas() const;
    // The box around the rectangle in canvas units.
    Bounds RectInCanvas() const;
    // True when the canvas point lies on the rectangle (turned and scaled as drawn).
    bool Contains(Vec2 canvasPoint) const;
    // The alpha this object shows with: its own times every parent widget's.
    float EffectiveAlpha() const;
    Canvas* canvas() const;

    // Shared by hit tests that already know the mapping.
    static bool Contains(const Affine2& localToCanvas, const Bounds& localRect, Vec2 canvasPoint);
};

} // namespace kast
