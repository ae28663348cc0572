#pragma once

#include "platform/ui/ui_component.h"

#include <array>
#include <string>
#include <vector>

namespace kast {

// A picture on the widget's rectangle: a plain shape (rectangle, rounded rectangle, circle or
// ellipse) in a colour, or a named vector sprite tinted by the colour. `fillAmount` shows only part
// of it: a progress bar (horizontal, vertical) or a clock sweep (radial360).
class Image : public UIComponent {
public:
    enum class Shape { Rect, RoundedRect, Circle };
    static constexpr std::array<const char*, 3> kShapeNames = {"rect", "roundedRect", "circle"};
    enum class FillMethod { Horizontal, Vertical, Radial360 };
    static constexpr std::array<const char*, 3> kFillMethodNames = {"horizontal", "vertical", "radial360"};

    Shape shape = Shape::Rect;
    Color color;                // the fill, or the tint of a sprite
    float cornerRadius = 24.0f; // canvas units, for roundedRect
    bool gradient = false;      // shade from `color` at the top to `gradientColor` at the bottom
    Color gradientColor;
    Color outlineColor{0.0f, 0.0f, 0.0f, 0.0f}; // transparent: no outline
    float outlineWidth = 3.0f;                  // canvas units
    Color shadowColor{0.0f, 0.0f, 0.0f, 0.0f};  // transparent: no drop shadow
    Vec2 shadowOffset{0.0f, -6.0f};             // canvas units
    std::string sprite;                         // a SpriteLibrary name; empty draws the shape
    bool preserveAspect = true;                 // a sprite keeps its proportions inside the rectangle
    float fillAmount = 1.0f;                    // 0..1 of the picture shown (values outside are clamped)
    FillMethod fillMethod = FillMethod::Horizontal;
    // Where the fill starts. Horizontal: 0 left, 1 right. Vertical: 0 bottom, 1 top.
    // Radial360: 0 bottom, 1 right, 2 top, 3 left.
    int fillOrigin = 0;
    bool fillClockwise = true; // radial360 sweep direction

    void Describe(Fields& f) override;
    template <class M> static void DescribeMethods(M& m) { m("SetSprite", &Image::SetSprite); }
    void SetSprite(const std::string& name) { sprite = name; }

    bool BlocksPointer() const override { return true; }
    void Draw(const UIDrawContext& ctx) override;
    bool DrawKey(DrawHash& key) const override;

    // The outline of the shape in the object's space (counter-clockwise), before any fill cut.
    void ShapeOutline(const Bounds& rect, float pixelsPerUnit, std::vector<Vec2>& out) const;
    // The shown part of `outline` after the fill cut; several convex pieces for a radial sweep.
    void ApplyFill(const Bounds& rect, const std::vector<Vec2>& outline,
                   std::vector<std::vector<Vec2>>& out) const;

private:
    void DrawSprite(const UIDrawContext& ctx, const Bounds& rect) const;
    static void FillPiece(const UIDrawContext& ctx, const std::vector<Vec2>& local, const Bounds& rect,
                          Color top, Color bottom, Vec2 offset);
};

} // namespace kast
