#pragma once

#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/core/transform.h"

namespace kast {

// The root of a UI tree: a portrait area of `referenceResolution` canvas units, scaled evenly to
// fit the screen and centred; a screen of another shape shows more canvas units on its longer
// side (beside a wide screen, above and below a tall one). Canvas units have their origin at the
// centre of the screen, y up. The canvas object's own transform is not used; its children are
// placed from the centre, or from the screen edge their widget's anchor names, so a top bar stays
// at the top of a tall phone.
class Canvas : public Component {
public:
    Vec2 referenceResolution{720.0f, 1280.0f};
    int sortOrder = 0; // higher draws later, on top, and is hit first

    void Describe(Fields& f) override;
    void OnEnable() override;
    void OnDisable() override;

    // Pixels per canvas unit on a screen of that size.
    float ScaleFor(float screenWidth, float screenHeight) const;
    // The whole screen in canvas units: the reference resolution, longer on one side.
    Vec2 AreaFor(float screenWidth, float screenHeight) const;
    // How far an object right under the canvas is moved from its position, for its widget's
    // anchor, on a screen of that size.
    Vec2 AnchorShift(const SceneObject& child, float screenWidth, float screenHeight) const;
    // Screen pixels as Input gives them (origin bottom left, y up) to canvas units, on the current
    // Screen size or an explicit one.
    Vec2 ScreenToCanvas(Vec2 screen) const;
    Vec2 ScreenToCanvas(Vec2 screen, float screenWidth, float screenHeight) const;
    // Canvas units to renderer pixels (origin top left, y down).
    Vec2 CanvasToPixels(Vec2 canvasPoint, float pixelWidth, float pixelHeight) const;
    Affine2 CanvasToPixelMatrix(float pixelWidth, float pixelHeight) const;

    // The nearest canvas at or above the object, or nullptr.
    static Canvas* Of(const SceneObject& object);
    // The object's own space to canvas units: its transform and its parents' below the canvas.
    static Affine2 LocalToCanvas(const SceneObject& object);

    uint64_t sequence() const { return m_sequence; }

private:
    friend class UISystem;
    uint64_t m_sequence = 0; // enabling order, for a stable draw order among equal sortOrders
};

} // namespace kast
