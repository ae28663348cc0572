#pragma once

#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/core/transform.h"

namespace kast {

// An orthographic camera looking down the z axis. The play camera has size 5: on a 9:16 screen the
// view is 10 world units tall and 5.625 wide. A narrower screen (a phone of 9:19.5 or 9:21) keeps
// that width and shows more above and below; a wider one (3:4, a desktop window) keeps the height
// and shows more beside. Zooming (a smaller size) scales both alike, so a close-up keeps its
// framing on every screen.
class Camera : public Component {
public:
    float orthographicSize = 5.0f; // half the view's height in world units, on a screen of designAspect
    float designAspect = 0.5625f;  // width over height the view is authored for; 0 always keeps the height
    Color backgroundColor = Color::Hex(0x1B1410);

    // The camera scenes draw with: the first active camera tagged "MainCamera", else any active one.
    static Camera* main();

    float aspect() const;
    // Half the view's height in world units on the current screen: orthographicSize, or more on
    // a screen narrower than designAspect.
    float ViewHalfHeight() const { return FitHalfHeight(orthographicSize, aspect(), designAspect); }
    Vec2 viewSize() const { return {ViewHalfHeight() * 2.0f * aspect(), ViewHalfHeight() * 2.0f}; }
    Bounds ViewBounds() const;
    // Screen pixels have their origin at the bottom left (Input's convention).
    Vec2 ScreenToWorldPoint(Vec2 screen) const;
    Vec2 WorldToScreenPoint(Vec2 world) const;
    // Screen pixels per world unit.
    float PixelsPerUnit() const;
    // World units to renderer pixels (origin top left, y down) for a target of that size.
    Affine2 WorldToPixelMatrix(int pixelWidth, int pixelHeight) const;

    // The half height a view of `size` takes on a screen of `screenAspect` (width over height):
    // the authored height, or the authored width kept on a narrower screen.
    static float FitHalfHeight(float size, float screenAspect, float designAspect);

    void Describe(Fields& f) override;
    void OnEnable() override;
    void OnDisable() override;
};

} // namespace kast
