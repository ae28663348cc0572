#pragma once

#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/core/transform.h"

namespace kast {

// An orthographic camera looking down the z axis. The play camera has size 5: the view is
// 10 world units tall and as wide as the screen's aspect makes it.
class Camera : public Component {
public:
    float orthographicSize = 5.0f; // half the view's height in world units
    Color backgroundColor = Color::Hex(0x1B1410);

    // The camera scenes draw with: the first active camera tagged "MainCamera", else any active one.
    static Camera* main();

    float aspect() const;
    Vec2 viewSize() const { return {orthographicSize * 2.0f * aspect(), orthographicSize * 2.0f}; }
    Bounds ViewBounds() const;
    // Screen pixels have their origin at the bottom left (Input's convention).
    Vec2 ScreenToWorldPoint(Vec2 screen) const;
    Vec2 WorldToScreenPoint(Vec2 world) const;
    // Screen pixels per world unit.
    float PixelsPerUnit() const;
    // World units to renderer pixels (origin top left, y down) for a target of that size.
    Affine2 WorldToPixelMatrix(int pixelWidth, int pixelHeight) const;

    void Describe(Fields& f) override;
    void OnEnable() override;
    void OnDisable() override;
};

} // namespace kast
