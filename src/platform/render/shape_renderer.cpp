/*
 * Draws one shape component: first its glow, then a line strip, a plain shape passed to
 * DrawShapes, or a mesh built here when there is a gradient or a pattern. The mesh path keeps two
 * results between draws: pattern pieces in local space, which depend on the shape and pattern
 * fields, and triangles in pixels, which also depend on the mapping and the colours. A new field
 * that changes the picture must go into DrawKey, and into PatternKey or MeshKey if it affects
 * those results.
 */
#include "platform/render/shape_renderer.h"

#include "platform/core/fields.h"
#include "platform/core/scene_object.h"
#include "platform/render/camera.h"
#include "platform/render/draw_hash.h"
#include "platform/render/renderer.h"
#include "platform/render/shape_paths.h"
#include "platform/render/sprite_library.h"

#include <algorithm>
#include <cmath>

namespace kast {

namespace {
// Mortar sits between the pattern colour and the surface, so it follows a gradient a little.
constexpr float kMortarShade = -0.85f;
} // namespace

void ShapeRenderer::Describe(Fields& f) {
    RendererComponent::Describe(f);
    f("kind", kind, kKindNames);
    f("size", size);
    f("radius", radius);
    f("points", points);
    f("lineWidth", lineWidth);
    f("closed", closed);
    f("color", color);
    f("outlineColor", outlineColor);
    f("outlineWidth", outlineWidth);
    f("gradient", gradient);
    f("topColor", topColor);
    f("bottomColor", bottomColor);
    f("pattern", pattern, kPatternNames);
    f("patternColor", patternColor);
    f("patternScale", patternScale);
    f("seed", seed);
    f("glowColor", glowColor);
    f("glowRadius", glowRadius);
}

// Writes the outline in local space. It stays empty for a line strip and for a polygon of fewer
// than three points, so callers test the size. circleSegments counts a full turn and a corner gets
// a quarter of it: 45 gives 11 steps.
void ShapeRenderer::LocalOutline(std::vector<Vec2>& out, int circleSegments) const {
    out.clear();
    int corner = std::max(2, circleSegments / 4);
    switch (kind) {
    case Kind::Box:
        shape_paths::RoundedRect({}, size, 0.0f, 0.0f, 1, out);
        break;
    case Kind::RoundedBox:
        shape_paths::RoundedRect({}, size, radius, 0.0f, corner, out);
        break;
    case Kind::Capsule:
        // A capsule takes its rounding from the shorter side and ignores the radius field.
        shape_paths::RoundedRect({}, size, std::min(std::fabs(size.x), std::fabs(size.y)) * 0.5f, 0.0f,
                                 corner, out);
        break;
    case Kind::Circle:
        shape_paths::Circle({}, std::fabs(radius), circleSegments, out);
        break;
    case Kind::Polygon:
        if (points.size() >= 3) {
            out = points;
        }
        break;
    case Kind::LineStrip:
        break;
    }
}

Bounds ShapeRenderer::LocalBounds() const {
    Bounds box;
    if (kind == Kind::LineStrip) {
        box = shape_paths::BoundsOf(points);
        // A line straddles its points, so half its width lies outside them.
        float pad = lineWidth * 0.5f;
        box = {box.min - Vec2{pad, pad}, box.max + Vec2{pad, pad}};
    } else {
        switch (kind) {
        case Kind::Circle:
            box = Bounds::FromCenter({}, {std::fabs(radius), std::fabs(radius)});
            break;
        case Kind::Polygon:
            box = shape_paths::BoundsOf(points);
            break;
        default:
            box = Bounds::FromCenter({}, {std::fabs(size.x) * 0.5f, std::fabs(size.y) * 0.5f});
            break;
        }
        // The outline is centred on the edge, so half of it lies beyond the shape.
        float pad = outlineWidth * 0.5f;
        box = {box.min - Vec2{pad, pad}, box.max + Vec2{pad, pad}};
    }
    if (glowColor.a > 0.0f && glowRadius > 0.0f) {
        // The glow shares the centre of the box, so the union keeps that centre and Draw can read
        // it back from the finished bounds.
        Bounds glow = Bounds::FromCenter(box.Center(), {glowRadius, glowRadius});
        box.Encapsulate(glow.min);
        box.Encapsulate(glow.max);
    }
    return box;
}

// Maps the box and not the shape itself, so a turned shape gets bounds that can be larger than it
// needs.
Bounds ShapeRenderer::WorldBounds() const {
    return shape_paths::Transformed(LocalBounds(), transform().WorldMatrix());
}

Color ShapeRenderer::SurfaceColor(Vec2 local, float bottom, float top) const {
    if (!gradient) {
        return color;
    }
    // 0 at the bottom and 1 at the top: y = 2 between 1 and 5 gives 0.25. A shape without height
    // takes the middle colour.
    float t = top > bottom ? mathf::Clamp01((local.y - bottom) / (top - bottom)) : 0.5f;
    return Color::Lerp(bottomColor, topColor, t);
}

// Returns true when the pieces were built anew, which tells DrawDetailed that its triangles are
// out of date. Colours are left out of the key because the pieces store shades.
bool ShapeRenderer::RefreshPattern() {
    const PatternKey& k = m_patternKey;
    bool same = m_patternBuilt && k.kind == kind && k.size == size && k.radius == radius &&
                k.pattern == pattern && k.scale == patternScale && k.seed == seed &&
                (kind != Kind::Polygon || k.points == points);
    if (same) {
        return false;
    }
    // Points matter to polygons alone, so other kinds store an empty list and skip the copy.
    m_patternKey = {kind,    size,         radius, kind == Kind::Polygon ? points : std::vector<Vec2>{},
                    pattern, patternScale, seed};
    m_patternBuilt = true;
    std::vector<Vec2> outline;
    // Uses the default segment count instead of the zoom-dependent one in DrawDetailed, so the
    // pattern stays the same while the camera zooms.
    LocalOutline(outline);
    m_pattern.Build(pattern, outline, patternScale, seed);
    return true;
}

// Two draws with equal keys should look the same, so a field missing here would let a changed
// shape pass as unchanged. Fields the current kind does not use are hashed too; changing them
// merely gives a new key.
bool ShapeRenderer::DrawKey(const Renderer& target, const Camera& camera, uint64_t& key) const {
    // Every field Draw reads, and where it lands on the target.
    DrawHash h;
    // The product covers the camera, the size of the target and the object's own transform in one
    // matrix.
    h.Matrix(camera.WorldToPixelMatrix(target.Width(), target.Height()) * transform().WorldMatrix());
    h.Value(kind);
    h.Point(size);
    h.Float(radius);
    h.Points(points);
    h.Float(lineWidth);
    h.Value(closed);
    h.Colour(color);
    h.Colour(outlineColor);
    h.Float(outlineWidth);
    h.Value(gradient);
    h.Colour(topColor);
    h.Colour(bottomColor);
    h.Value(pattern);
    h.Colour(patternColor);
    h.Float(patternScale);
    h.Value(seed);
    h.Colour(glowColor);
    h.Float(glowRadius);
    key = h.Digest();
    return true;
}

void ShapeRenderer::Draw(Renderer& renderer, const Camera& camera) {
    Affine2 toPixels =
        camera.WorldToPixelMatrix(renderer.Width(), renderer.Height()) * transform().WorldMatrix();
    // Turns local lengths such as widths and radii into pixels; points go through toPixels
    // instead.
    float scale = shape_paths::LengthScale(toPixels);
    if (glowColor.a > 0.0f && glowRadius > 0.0f) {
        Bounds box = LocalBounds();
        // The renderer is shared with whatever is drawn next, so its blend mode is put back after
        // the glow.
        BlendMode before = renderer.GetBlendMode();
        renderer.SetBlendMode(BlendMode::Additive);
        // The rim has the glow's own colour at zero alpha, so the light fades out without shifting
        // its hue.
        renderer.FillSoftCircle(toPixels.Apply(box.Center()), glowRadius * scale, glowColor,
                                glowColor.WithAlpha(0.0f));
        renderer.SetBlendMode(before);
    }
    if (kind == Kind::LineStrip) {
        if (points.size() < 2) {
            return;
        }
        m_pixels.clear();
        for (Vec2 p : points) {
            m_pixels.push_back(toPixels.Apply(p));
        }
        // At least one pixel wide, so a thin line stays visible when zoomed out: 0.02 at scale 30
        // would be 0.6 and becomes 1.
        renderer.LineStrip(m_pixels, std::max(lineWidth * scale, 1.0f), color, closed);
        return;
    }
    if (gradient || pattern != Pattern::None) {
        DrawDetailed(renderer, toPixels);
        return;
    }
    // m_shape outlives the call, so it still holds the values of the last draw until they are
    // written again below.
    ShapeAttachment& shape = m_shape;
    shape.points.clear();
    shape.fill = color;
    shape.outline = outlineColor;
    shape.outlineWidth = outlineWidth;
    switch (kind) {
    case Kind::Circle:
        shape.type = ShapeAttachment::Type::Circle;
        shape.radius = std::fabs(radius);
        break;
    case Kind::Polygon:
        if (points.size() < 3) {
            return;
        }
        shape.type = ShapeAttachment::Type::Polygon;
        shape.points = points;
        break;
    default:
        shape.type = ShapeAttachment::Type::Rect;
        shape.size = {std::fabs(size.x), std::fabs(size.y)};
        // A box passes 0 even if the radius field is set, and a capsule works its radius out from
        // the shorter side.
        shape.radius = kind == Kind::Box       ? 0.0f
                       : kind == Kind::Capsule ? std::min(shape.size.x, shape.size.y) * 0.5f
                                               : radius;
        break;
    }
    DrawShapes(renderer, std::span<const ShapeAttachment>(&shape, 1), toPixels, Color{});
}

void ShapeRenderer::DrawDetailed(Renderer& renderer, const Affine2& toPixels) {
    float scale = shape_paths::LengthScale(toPixels);
    float roundness = kind == Kind::Circle    ? std::fabs(radius)
                      : kind == Kind::Capsule ? std::min(std::fabs(size.x), std::fabs(size.y)) * 0.5f
                                              : radius;
    // The detail follows the size on screen: a circle of radius 2 at 50 pixels per unit is 100
    // pixels and gets 45 segments. Zooming can therefore change the number of outline points.
    LocalOutline(m_outline, ShapeMesh::CircleSegments(roundness * scale));
    if (m_outline.size() < 3) {
        return;
    }
    // Without a pattern the pieces may be stale, but BuildMesh does not read them then.
    bool rebuilt = pattern != Pattern::None && RefreshPattern();
    // Walls and backgrounds rarely move on screen: the triangles of the last draw serve again
    // while the mapping to pixels and the colours stay the same.
    MeshKey key{toPixels, color, topColor, bottomColor, patternColor, gradient, pattern};
    // MeshKey holds no size, radius or points; comparing the outline itself catches changes to
    // those.
    if (rebuilt || !m_meshValid || !(key == m_meshKey) || m_outline != m_meshOutline) {
        BuildMesh(toPixels);
        m_meshKey = key;
        m_meshValid = true;
        m_meshOutline = m_outline;
    }
    renderer.FillTriangles(m_mesh.vertices, m_mesh.indices);
    if (outlineWidth > 0.0f && outlineColor.a > 0.0f) {
        // BuildMesh used m_pixels as scratch space and is done with it, so the buffer is free for
        // the border.
        m_pixels.clear();
        for (Vec2 p : m_outline) {
            m_pixels.push_back(toPixels.Apply(p));
        }
        renderer.LineStrip(m_pixels, std::max(outlineWidth * scale, 1.0f), outlineColor, true);
    }
}

// Needs m_outline and the pattern pieces to be up to date. The surface goes in first and the
// pieces after it in their stored order, so later ones cover earlier ones.
void ShapeRenderer::BuildMesh(const Affine2& toPixels) {
    Bounds box = shape_paths::BoundsOf(m_outline);
    // AddPolygon may drop repeated points, so its vertices cannot be matched to the input by
    // index. They are mapped back to local space to find their place in the gradient.
    Affine2 toLocal = toPixels.Inverse();
    m_mesh.Clear();
    // Fills a local polygon, each corner coloured from where it lies in the shape.
    auto add = [&](std::span<const Vec2> local, float shade) {
        m_pixels.clear();
        for (Vec2 p : local) {
            m_pixels.push_back(toPixels.Apply(p));
        }
        // AddPolygon appends, so colouring starts at the first new vertex. If it adds nothing the
        // loop does not run.
        size_t first = m_mesh.vertices.size();
        m_mesh.AddPolygon(m_pixels, Color{});
        for (size_t i = first; i < m_mesh.vertices.size(); ++i) {
            Vec2 at = toLocal.Apply(m_mesh.vertices[i].position);
            Color surface = SurfaceColor(at, box.min.y, box.max.y);
            m_mesh.vertices[i].color =
                shade == 0.0f ? surface : ShapePattern::Shade(surface, shade, patternColor);
        }
    };
    // For bricks the whole surface is laid down in the mortar shade, and the gaps between the
    // bricks let it show.
    add(m_outline, pattern == Pattern::Brick ? kMortarShade : 0.0f);
    if (pattern != Pattern::None) {
        for (const ShapePattern::Piece& piece : m_pattern.pieces()) {
            add(piece.points, piece.shade);
        }
    }
}

// The comparison is exact, so the slightest camera movement rebuilds the mesh. A NaN in the
// mapping is unequal to itself and forces a rebuild on each draw.
bool ShapeRenderer::MeshKey::operator==(const MeshKey& o) const {
    const Affine2& m = toPixels;
    const Affine2& n = o.toPixels;
    return m.a == n.a && m.b == n.b && m.c == n.c && m.d == n.d && m.tx == n.tx && m.ty == n.ty &&
           color == o.color && top == o.top && bottom == o.bottom && patternColor == o.patternColor &&
           gradient == o.gradient && pattern == o.pattern;
}

} // namespace kast
