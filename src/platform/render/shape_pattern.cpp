/*
 * Cuts a shape's surface into small polygons, each with a shade that Shade later turns into a
 * colour. Build first makes the outline counter-clockwise and, if it is concave, splits it into
 * triangles; AddClipped depends on that prepared state. Bricks are laid over the bounding box and
 * clipped to the outline, while flecks are placed at random and dropped unless they lie well
 * inside. The random sequence restarts with each build, so equal input gives equal pieces.
 */
#include "platform/render/shape_pattern.h"

#include "platform/render/shape_mesh.h"
#include "platform/render/shape_paths.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace kast {

namespace {

// A small generator of its own: a pattern must not draw from the game's random sequence, or
// drawing a wall would change how a level plays.
class PatternRandom {
public:
    // Multiplying by an odd constant is one-to-one in 32 bits, so different seeds give different
    // states, and neighbouring seeds start far apart.
    explicit PatternRandom(uint32_t seed) : m_state(seed * 0x9E3779B9u + 0x7F4A7C15u) {}
    // An xorshift step whose new state is also the result. Changing the shifts or their order
    // would alter the look of existing patterns.
    uint32_t Next() {
        m_state ^= m_state << 13;
        m_state ^= m_state >> 17;
        m_state ^= m_state << 5;
        return m_state;
    }
    // Uniform over [lo, hi].
    float Range(float lo, float hi) {
        // 24 bits are as many as a float holds exactly, so the largest draw divides to exactly 1
        // and hi can be reached.
        return lo + (hi - lo) * static_cast<float>(Next() & 0xFFFFFF) / static_cast<float>(0xFFFFFF);
    }

private:
    uint32_t m_state;
};

constexpr float kMortar = 0.09f;         // gap between bricks, as a share of a brick's height
constexpr float kBrickShade = 0.07f;     // how much bricks differ from each other
constexpr float kHighlightShare = 0.22f; // the lit top band of a brick
constexpr float kFleckCover = 0.55f;     // flecks per square of `scale`

void Rect(Vec2 min, Vec2 max, std::vector<Vec2>& out) {
    out.assign({min, {max.x, min.y}, max, {min.x, max.y}});
}

} // namespace

// The size of the shade is the blend weight: -0.85 goes 85 percent of the way to patternColor,
// 0.12 goes 12 percent to white. The base alpha is kept, so a pattern does not change how
// see-through the surface is.
Color ShapePattern::Shade(Color base, float shade, Color patternColor) {
    if (shade < 0.0f) {
        Color c = Color::Lerp(base, patternColor.WithAlpha(base.a), -shade);
        return c;
    }
    return Color::Lerp(base, Color{1.0f, 1.0f, 1.0f, base.a}, shade);
}

void ShapePattern::Build(Kind kind, std::span<const Vec2> outline, float scale, int seed) {
    m_pieces.clear();
    m_triangles.clear();
    // The old pieces are already gone, so input that cannot be used leaves an empty pattern. The
    // negated test also stops a NaN scale.
    if (kind == Kind::None || outline.size() < 3 || !(scale > 1e-4f)) {
        return;
    }
    m_outline.assign(outline.begin(), outline.end());
    if (shape_paths::SignedArea(m_outline) < 0.0f) {
        // ClipToConvex keeps what lies left of the clip edges; a clockwise outline would throw the
        // inside away.
        std::reverse(m_outline.begin(), m_outline.end());
    }
    m_convex = shape_paths::IsConvex(m_outline);
    if (!m_convex) {
        // Triangulate at a size the mesh's pixel tolerances suit, then scale back.
        Bounds box = shape_paths::BoundsOf(m_outline);
        float extent = std::max(box.Size().x, box.Size().y);
        // The longer side becomes 1000 units: an outline 4 wide is multiplied by 250 and its
        // triangles divided by 250 again.
        float up = extent > 0.0f ? 1000.0f / extent : 1.0f;
        std::vector<Vec2> big;
        for (Vec2 p : m_outline) {
            big.push_back(p * up);
        }
        ShapeMesh mesh;
        mesh.AddPolygon(big, Color{});
        for (size_t i = 0; i + 2 < mesh.indices.size(); i += 3) {
            std::vector<Vec2> tri;
            for (size_t k = 0; k < 3; ++k) {
                tri.push_back(mesh.vertices[static_cast<size_t>(mesh.indices[i + k])].position / up);
            }
            // Ears come out counter-clockwise, but the fan AddPolygon falls back on for crossing
            // outlines can hold triangles that turn the other way.
            if (shape_paths::SignedArea(tri) < 0.0f) {
                std::swap(tri[1], tri[2]);
            }
            m_triangles.push_back(std::move(tri));
        }
    }
    auto hashed = static_cast<uint32_t>(seed);
    if (kind == Kind::Brick) {
        BuildBricks(m_outline, scale, hashed);
    } else {
        BuildFlecks(m_outline, scale, hashed);
    }
}

// In a concave outline a cell may reach over several triangles and become several pieces of the
// same shade, each counting towards kMaxPieces.
void ShapePattern::AddClipped(std::span<const Vec2> cell, float shade) {
    if (m_pieces.size() >= kMaxPieces) {
        return;
    }
    std::vector<Vec2> part;
    if (m_convex) {
        shape_paths::ClipToConvex(cell, m_outline, part);
        if (!part.empty()) {
            m_pieces.push_back({std::move(part), shade});
        }
        return;
    }
    for (const auto& tri : m_triangles) {
        shape_paths::ClipToConvex(cell, tri, part);
        if (!part.empty() && m_pieces.size() < kMaxPieces) {
            m_pieces.push_back({std::move(part), shade});
        }
    }
}

void ShapePattern::BuildBricks(std::span<const Vec2> outline, float scale, uint32_t seed) {
    PatternRandom random(seed);
    Bounds box = shape_paths::BoundsOf(outline);
    float height = scale;
    float width = scale * 2.0f;
    float gap = std::max(scale * kMortar, 1e-4f);
    // Courses start at the shape's foot so the bottom row is whole; the seed shifts the joints.
    float phase = random.Range(0.0f, width);
    std::vector<Vec2> cell;
    int row = 0;
    // Stopping one gap short of the top leaves the last course with its top above its bottom.
    for (float y = box.min.y; y < box.max.y - gap; y += height, ++row) {
        // Odd rows move by half a brick so the joints alternate. With width 2 and phase 1.5 an odd
        // row has offset 2.5, and fmod starts it 0.5 left of the box, so the first brick covers
        // the edge.
        float offset = phase + ((row % 2) != 0 ? width * 0.5f : 0.0f);
        float x = box.min.x - std::fmod(offset, width);
        float top = std::min(y + height, box.max.y) - gap * 0.5f;
        float bottom = y + gap * 0.5f;
        for (; x < box.max.x; x += width) {
            // Drawn before clipping, so a brick that falls outside the outline still uses up its
            // number.
            float shade = random.Range(-kBrickShade, kBrickShade);
            Vec2 lo{x + gap * 0.5f, bottom};
            Vec2 hi{x + width - gap * 0.5f, top};
            Rect(lo, hi, cell);
            AddClipped(cell, shade);
            float band = (top - bottom) * kHighlightShare;
            // The lit band lies over the brick just added, so the pieces must be drawn in the
            // order they are stored. At scale 1 the brick is 0.91 high and the band 0.2.
            Rect({lo.x, top - band}, hi, cell);
            AddClipped(cell, shade + 0.12f);
        }
    }
}

void ShapePattern::BuildFlecks(std::span<const Vec2> outline, float scale, uint32_t seed) {
    PatternRandom random(seed);
    Bounds box = shape_paths::BoundsOf(outline);
    Vec2 size = box.Size();
    float area = std::fabs(shape_paths::SignedArea(outline));
    // An area of 100 at scale 1 asks for 55 flecks. The cap is applied while the value is still a
    // float, so a huge quotient cannot overflow the cast.
    auto wanted =
        static_cast<size_t>(std::min(area / (scale * scale) * kFleckCover, static_cast<float>(kMaxPieces)));
    std::vector<Vec2> fleck;
    // A bounded number of tries keeps a thin shape from looping for ever.
    for (size_t tries = 0; m_pieces.size() < wanted && tries < wanted * 4; ++tries) {
        // Braces evaluate from left to right, which fixes x as the first number and y as the
        // second. Each try draws the same five numbers before the test below.
        Vec2 c{box.min.x + random.Range(0.0f, size.x), box.min.y + random.Range(0.0f, size.y)};
        float radius = scale * random.Range(0.1f, 0.28f);
        bool light = random.Range(0.0f, 1.0f) < 0.3f;
        float turn = random.Range(0.0f, 360.0f);
        // A corner reaches at most 1.15 * radius from c, so a margin of 1.6 keeps the whole fleck
        // inside without clipping.
        if (!shape_paths::Contains(outline, c) || shape_paths::DistanceToEdge(outline, c) < radius * 1.6f) {
            continue;
        }
        fleck.clear();
        constexpr int kCorners = 6;
        for (int i = 0; i < kCorners; ++i) {
            float angle = (turn + 360.0f * static_cast<float>(i) / kCorners) * kDeg2Rad;
            float r = radius * random.Range(0.65f, 1.15f);
            fleck.push_back(c + Vec2{std::cos(angle), std::sin(angle) * 0.8f} * r);
        }
        m_pieces.push_back({fleck, light ? random.Range(0.12f, 0.22f) : -random.Range(0.45f, 0.8f)});
    }
}

} // namespace kast
