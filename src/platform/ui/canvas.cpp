/*
 * Maps between three spaces: an object's own space, canvas units centred on the screen, and
 * pixels. ScaleFor gives the one even scale that the area, pointer and pixel conversions share, so
 * a change there moves drawing and hit positions together. The canvas is registered with its
 * world's UISystem only while enabled.
 */
#include "platform/ui/canvas.h"

#include "platform/core/fields.h"
#include "platform/core/scene_object.h"
#include "platform/input/input.h"
#include "platform/ui/ui_system.h"
#include "platform/ui/widget.h"

#include <algorithm>

namespace kast {

void Canvas::Describe(Fields& f) {
    f("referenceResolution", referenceResolution);
    f("sortOrder", sortOrder);
}

void Canvas::OnEnable() {
    UISystem::Of(world()).Add(*this);
}

void Canvas::OnDisable() {
    UISystem::Of(world()).Remove(*this);
}

float Canvas::ScaleFor(float screenWidth, float screenHeight) const {
    // Zero means that no usable scale exists; AreaFor and ScreenToCanvas test for it before
    // dividing.
    if (referenceResolution.x <= 0.0f || referenceResolution.y <= 0.0f || screenWidth <= 0.0f ||
        screenHeight <= 0.0f) {
        return 0.0f;
    }
    // The tighter side decides: a 1080x2400 screen with a 720x1280 reference gives min(1.5, 1.875)
    // = 1.5, and so an area of 720x1600 units.
    return std::min(screenWidth / referenceResolution.x, screenHeight / referenceResolution.y);
}

Vec2 Canvas::AreaFor(float screenWidth, float screenHeight) const {
    const float s = ScaleFor(screenWidth, screenHeight);
    return s > 0.0f ? Vec2{screenWidth / s, screenHeight / s} : referenceResolution;
}

Vec2 Canvas::AnchorShift(const SceneObject& child, float screenWidth, float screenHeight) const {
    const Widget* w = child.GetComponent<Widget>();
    if (w == nullptr || (w->anchor.x == 0.5f && w->anchor.y == 0.5f)) {
        return {};
    }
    const Vec2 grown = AreaFor(screenWidth, screenHeight) - referenceResolution;
    // Half the extra area lies on each side of the centre. With 320 extra units of height, anchor
    // y 1 moves the child up 160 and anchor y 0 moves it down 160.
    return {(w->anchor.x - 0.5f) * grown.x, (w->anchor.y - 0.5f) * grown.y};
}

Vec2 Canvas::ScreenToCanvas(Vec2 screen) const {
    return ScreenToCanvas(screen, static_cast<float>(Screen::width), static_cast<float>(Screen::height));
}

Vec2 Canvas::ScreenToCanvas(Vec2 screen, float screenWidth, float screenHeight) const {
    float s = ScaleFor(screenWidth, screenHeight);
    if (s <= 0.0f) {
        return {};
    }
    return {(screen.x - screenWidth * 0.5f) / s, (screen.y - screenHeight * 0.5f) / s};
}

Vec2 Canvas::CanvasToPixels(Vec2 canvasPoint, float pixelWidth, float pixelHeight) const {
    return CanvasToPixelMatrix(pixelWidth, pixelHeight).Apply(canvasPoint);
}

Affine2 Canvas::CanvasToPixelMatrix(float pixelWidth, float pixelHeight) const {
    float s = ScaleFor(pixelWidth, pixelHeight);
    Affine2 m;
    m.a = s;
    m.b = 0.0f;
    m.c = 0.0f;
    // Negative because canvas y points up while pixel y points down.
    m.d = -s;
    m.tx = pixelWidth * 0.5f;
    m.ty = pixelHeight * 0.5f;
    return m;
}

Canvas* Canvas::Of(const SceneObject& object) {
    return object.GetComponentInParent<Canvas>();
}

Affine2 Canvas::LocalToCanvas(const SceneObject& object) {
    Affine2 m;
    for (const Transform* t = &object.transform; t != nullptr; t = t->parent()) {
        if (t->gameObject().GetComponent<Canvas>() != nullptr) {
            break;
        }
        Vec2 position = t->localPosition();
        if (const Transform* up = t->parent()) {
            // Only a direct child of the canvas gets the anchor shift; deeper objects inherit it
            // through that ancestor's matrix.
            if (const Canvas* canvas = up->gameObject().GetComponent<Canvas>()) {
                position += canvas->AnchorShift(t->gameObject(), static_cast<float>(Screen::width),
                                                static_cast<float>(Screen::height));
            }
        }
        // The walk goes upward, so each parent's matrix multiplies from the left and is applied
        // after those of its descendants.
        m = Affine2::Trs(position, t->localRotation(), t->localScale()) * m;
    }
    return m;
}

} // namespace kast
