/*
 * Draws a widget's rectangle as a flat or graded shape, or as a vector sprite. For a shape, Draw
 * builds the outline in local units, ApplyFill cuts it down to the filled part as a list of
 * pieces, and FillPiece converts each piece to pixels and paints it, first for the shadow and then
 * for the colour. A sprite takes a separate path that cuts with a pixel clip rectangle instead.
 * DrawKey hashes the settings that both paths read.
 */
#include "platform/ui/image.h"

#include "platform/core/fields.h"
#include "platform/core/log.h"
#include "platform/core/scene_object.h"
#include "platform/render/draw_hash.h"
#include "platform/render/shape_mesh.h"
#include "platform/render/shape_paths.h"
#include "platform/render/sprite_library.h"
#include "platform/ui/widget.h"

#include <algorithm>
#include <cmath>

namespace kast {

namespace {
// Amounts from here up count as a full fill and skip the cutting, so a value a rounding error
// short of 1 still draws whole.
constexpr float kFull = 0.9999f;

// Corners run counter-clockwise with y up, the same winding that the radial wedges are given
// before clipping.
std::vector<Vec2> Box(float x0, float y0, float x1, float y1) {
    return {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
}
} // namespace

void Image::Describe(Fields& f) {
    f("shape", shape, kShapeNames);
    f("color", color);
    f("cornerRadius", cornerRadius);
    f("gradient", gradient);
    f("gradientColor", gradientColor);
    f("outlineColor", outlineColor);
    f("outlineWidth", outlineWidth);
    f("shadowColor", shadowColor);
    f("shadowOffset", shadowOffset);
    f("sprite", sprite);
    f("preserveAspect", preserveAspect);
    f("fillAmount", fillAmount);
    f("fillMethod", fillMethod, kFillMethodNames);
    f("fillOrigin", fillOrigin);
    f("fillClockwise", fillClockwise);
}

void Image::ShapeOutline(const Bounds& rect, float pixelsPerUnit, std::vector<Vec2>& out) const {
    Vec2 size = rect.Size();
    Vec2 center = rect.Center();
    switch (shape) {
    case Shape::Rect:
        out = Box(rect.min.x, rect.min.y, rect.max.x, rect.max.y);
        break;
    case Shape::RoundedRect:
        shape_paths::RoundedRect(center, size, cornerRadius, 0.0f,
                                 shape_paths::CornerSegments(cornerRadius * pixelsPerUnit), out);
        break;
    case Shape::Circle: {
        // The longer side sets the segment count, in pixels, so a large or enlarged circle stays
        // smooth: 100x60 units at 1.5 pixels per unit counts as a radius of 75.
        float radiusPx = std::max(size.x, size.y) * 0.5f * pixelsPerUnit;
        shape_paths::Circle({}, 1.0f, ShapeMesh::CircleSegments(radiusPx), out);
        for (Vec2& p : out) {
            // Each axis of the unit circle is stretched by itself, so a rectangle that is not
            // square gives an ellipse.
            p = center + Vec2{p.x * size.x * 0.5f, p.y * size.y * 0.5f};
        }
        break;
    }
    }
}

// Leaves in `out` the parts of the outline to paint: the whole outline at a full fill, nothing at
// zero, otherwise one piece per region that overlaps it.
void Image::ApplyFill(const Bounds& rect, const std::vector<Vec2>& outline,
                      std::vector<std::vector<Vec2>>& out) const {
    out.clear();
    float amount = mathf::Clamp01(fillAmount);
    if (amount >= kFull) {
        out.push_back(outline);
        return;
    }
    if (amount <= 0.0f || outline.size() < 3) {
        return;
    }
    // Regions reach past the rectangle on every side but the cut, so only the cut edge can trim
    // the shape.
    const float margin = 1.0f + std::max(rect.Size().x, rect.Size().y);
    const Vec2 lo = rect.min - Vec2{margin, margin};
    const Vec2 hi = rect.max + Vec2{margin, margin};
    std::vector<std::vector<Vec2>> regions;
    switch (fillMethod) {
    case FillMethod::Horizontal: {
        // Origin 1 fills from the right and other values from the left. For x from -50 to 50 and
        // amount 0.25, the cut is at 25 keeping the right part, or at -25 keeping the left.
        float cut =
            fillOrigin == 1 ? rect.max.x - amount * rect.Size().x : rect.min.x + amount * rect.Size().x;
        regions.push_back(fillOrigin == 1 ? Box(cut, lo.y, hi.x, hi.y) : Box(lo.x, lo.y, cut, hi.y));
        break;
    }
    case FillMethod::Vertical: {
        float cut =
            fillOrigin == 1 ? rect.max.y - amount * rect.Size().y : rect.min.y + amount * rect.Size().y;
        regions.push_back(fillOrigin == 1 ? Box(lo.x, cut, hi.x, hi.y) : Box(lo.x, lo.y, hi.x, cut));
        break;
    }
    case FillMethod::Radial360: {
        // Wedges of at most a quarter turn (each convex) from the centre, far enough out to hold
        // the whole shape.
        const float startDegrees[4] = {-90.0f, 0.0f, 90.0f, 180.0f};
        // With y up, origins 0 to 3 start at the bottom, right, top and left; values outside that
        // range are clamped to the nearest.
        float start = startDegrees[std::clamp(fillOrigin, 0, 3)];
        float sweep = (fillClockwise ? -360.0f : 360.0f) * amount;
        Vec2 c = rect.Center();
        float reach = 2.0f * (rect.Size().Length() + 1.0f);
        // The small subtraction keeps rounding from adding an extra sliver at exact quarters: 0.5
        // gives 2 pieces, and 0.6 gives 3 of 72 degrees each.
        int pieces = static_cast<int>(std::ceil(amount * 4.0f - 1e-4f));
        for (int i = 0; i < pieces; ++i) {
            float a0 = start + sweep * static_cast<float>(i) / static_cast<float>(pieces);
            float a1 = start + sweep * static_cast<float>(i + 1) / static_cast<float>(pieces);
            std::vector<Vec2> wedge{c};
            for (int k = 0; k <= 2; ++k) {
                float a = (a0 + (a1 - a0) * static_cast<float>(k) / 2.0f) * kDeg2Rad;
                // The middle point keeps the wedge's outer edge far from the centre: its chords
                // span at most 45 degrees, so they come no nearer than about 0.92 of `reach`.
                wedge.push_back(c + Vec2{std::cos(a), std::sin(a)} * reach);
            }
            if (fillClockwise) {
                std::reverse(wedge.begin() + 1, wedge.end()); // keep the wedge counter-clockwise
            }
            regions.push_back(std::move(wedge));
        }
        break;
    }
    }
    for (const auto& region : regions) {
        std::vector<Vec2> piece;
        shape_paths::ClipToConvex(outline, region, piece);
        // Fewer than three points enclose no area, which happens when a region misses the shape.
        if (piece.size() >= 3) {
            out.push_back(std::move(piece));
        }
    }
}

void Image::Draw(const UIDrawContext& ctx) {
    if (ctx.renderer == nullptr || ctx.widget == nullptr) {
        return;
    }
    Bounds rect = ctx.widget->LocalRect();
    if (rect.Size().x <= 0.0f || rect.Size().y <= 0.0f) {
        return;
    }
    if (!sprite.empty()) {
        DrawSprite(ctx, rect);
        return;
    }
    std::vector<Vec2> outline;
    ShapeOutline(rect, ctx.pixelsPerUnit, outline);
    std::vector<std::vector<Vec2>> pieces;
    ApplyFill(rect, outline, pieces);
    // All shadows go down before any colour, otherwise the shadow of one radial piece would fall
    // on its already painted neighbour.
    if (shadowColor.a > 0.0f) {
        for (const auto& piece : pieces) {
            FillPiece(ctx, piece, rect, shadowColor, shadowColor, shadowOffset);
        }
    }
    for (const auto& piece : pieces) {
        FillPiece(ctx, piece, rect, color, gradient ? gradientColor : color, {});
    }
    // The line follows the uncut outline, so a partly filled or empty image still shows its full
    // border.
    if (outlineColor.a > 0.0f && outlineWidth > 0.0f) {
        std::vector<Vec2> px;
        px.reserve(outline.size());
        for (Vec2 p : outline) {
            px.push_back(ctx.ToPixels(p));
        }
        ctx.renderer->LineStrip(px, outlineWidth * ctx.pixelsPerUnit, ctx.Apply(outlineColor), true);
    }
}

// Covers the same fields as Describe. A new field that affects drawing must be added here too, or
// changing it would leave the key as it was.
bool Image::DrawKey(DrawHash& key) const {
    key.Value(shape);
    key.Colour(color);
    key.Float(cornerRadius);
    key.Value(gradient);
    key.Colour(gradientColor);
    key.Colour(outlineColor);
    key.Float(outlineWidth);
    key.Colour(shadowColor);
    key.Point(shadowOffset);
    key.Text(sprite);
    if (!sprite.empty()) {
        key.Value(SpriteLibrary::Generation()); // a sprite added or replaced draws anew
    }
    key.Value(preserveAspect);
    key.Float(fillAmount);
    key.Value(fillMethod);
    key.Value(fillOrigin);
    key.Value(fillClockwise);
    return true;
}

// Paints one piece, with `top` and `bottom` being the colours at the upper and lower edges of
// `rect`, not of the piece. The offset is in local units and is added before the conversion to
// pixels.
void Image::FillPiece(const UIDrawContext& ctx, const std::vector<Vec2>& local, const Bounds& rect, Color top,
                      Color bottom, Vec2 offset) {
    Color a = ctx.Apply(top);
    Color b = ctx.Apply(bottom);
    if (a.a <= 0.0f && b.a <= 0.0f) {
        return;
    }
    // Compared after ctx.Apply, so a gradient whose ends come out equal also takes the plain
    // polygon path.
    if (a == b) {
        std::vector<Vec2> px;
        px.reserve(local.size());
        for (Vec2 p : local) {
            px.push_back(ctx.ToPixels(p + offset));
        }
        ctx.renderer->FillPolygon(px, a);
        return;
    }
    // Pieces are convex: a fan from their centre, the colour following the height in the rectangle
    // (linear in y, so the triangles carry it exactly).
    auto shade = [&](Vec2 p) {
        // Height is measured over the whole rectangle, so a partial fill reveals the gradient
        // instead of squeezing it: filled halfway from the bottom, it ends at the midway colour.
        // The lower bound on the divisor prevents division by zero.
        float t = (p.y - rect.min.y) / std::max(1e-6f, rect.Size().y);
        return Color::Lerp(b, a, mathf::Clamp01(t));
    };
    Vec2 centre;
    for (Vec2 p : local) {
        centre += p;
    }
    centre = centre / static_cast<float>(local.size());
    std::vector<ColorVertex> vertices;
    std::vector<int> indices;
    // The centre must be vertex 0, because the indices below count the rim from 1.
    vertices.push_back({ctx.ToPixels(centre + offset), shade(centre)});
    for (Vec2 p : local) {
        vertices.push_back({ctx.ToPixels(p + offset), shade(p)});
    }
    int n = static_cast<int>(local.size());
    for (int i = 0; i < n; ++i) {
        // The modulo closes the fan: with four rim points the last triangle is 0, 4, 1.
        indices.insert(indices.end(), {0, 1 + i, 1 + (i + 1) % n});
    }
    ctx.renderer->FillTriangles(vertices, indices);
}

// Gradient, outline and corner radius play no part here, and a name the library does not find
// draws nothing.
void Image::DrawSprite(const UIDrawContext& ctx, const Bounds& rect) const {
    const VectorSprite* s = SpriteLibrary::Find(sprite);
    if (s == nullptr || s->size.x <= 0.0f || s->size.y <= 0.0f) {
        return;
    }
    Vec2 scale{rect.Size().x / s->size.x, rect.Size().y / s->size.y};
    if (preserveAspect) {
        // The smaller ratio fits the sprite inside: a 50x50 sprite in a 200x100 rectangle has
        // ratios 4 and 2, so it is drawn at 100x100, centred.
        float k = std::min(scale.x, scale.y);
        scale = {k, k};
    }
    Affine2 spriteToLocal = Affine2::Trs(rect.Center(), 0.0f, scale);
    float amount = mathf::Clamp01(fillAmount);
    if (amount <= 0.0f) {
        return;
    }
    bool clipped = false;
    if (amount < kFull) {
        // The clip is an upright pixel rectangle, so it can express neither a wedge nor a cut
        // across a rotated image. The warning flag is shared by all images, so only the first such
        // case is logged.
        if (fillMethod == FillMethod::Radial360 || !shape_paths::KeepsAxes(ctx.localToPixels)) {
            static bool warned = false;
            if (!warned) {
                warned = true;
                log::Warning("image '", gameObject().name,
                             "': a sprite fills only horizontally or vertically, ", "upright; drawn whole");
            }
        } else {
            Bounds shown = rect;
            if (fillMethod == FillMethod::Horizontal) {
                // The cut is measured on the widget's rectangle, even when preserveAspect makes
                // the sprite narrower than it.
                float w = rect.Size().x * amount;
                (fillOrigin == 1 ? shown.min.x : shown.max.x) =
                    fillOrigin == 1 ? rect.max.x - w : rect.min.x + w;
            } else {
                float h = rect.Size().y * amount;
                (fillOrigin == 1 ? shown.min.y : shown.max.y) =
                    fillOrigin == 1 ? rect.max.y - h : rect.min.y + h;
            }
            Bounds px = shape_paths::Transformed(shown, ctx.localToPixels);
            ctx.PushClip({px.min.x, px.min.y, px.max.x - px.min.x, px.max.y - px.min.y});
            clipped = true;
        }
    }
    if (shadowColor.a > 0.0f) {
        // The offset is applied in the widget's local units, so the shadow scales and turns with
        // it; it is drawn inside the same clip as the sprite.
        Affine2 shifted = Affine2::Trs(rect.Center() + shadowOffset, 0.0f, scale);
        kast::DrawSprite(*ctx.renderer, *s, ctx.localToPixels * shifted, ctx.Apply(shadowColor));
    }
    kast::DrawSprite(*ctx.renderer, *s, ctx.localToPixels * spriteToLocal, ctx.Apply(color));
    // Popped only if pushed above, since the warning case draws without a clip of its own.
    if (clipped) {
        ctx.PopClip();
    }
}

} // namespace kast
