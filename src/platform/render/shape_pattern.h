#pragma once

#include "platform/core/math.h"

#include <span>
#include <vector>

namespace kast {

// The surface detail of a wall or a stone: brick courses, or rock flecks. Built once in the
// shape's own space from its outline and a seed, so the same wall always looks the same; the
// owner colours the pieces when it draws them.
class ShapePattern {
public:
    enum class Kind { None, Brick, Speckle };

    // One patch of the pattern: a simple polygon inside the outline and how it differs from the
    // surface under it. Negative shade darkens towards the pattern colour, positive lightens.
    struct Piece {
        std::vector<Vec2> points;
        float shade = 0.0f; // -1..1
    };

    // `scale` is a brick's height or a fleck's typical size, in the outline's units.
    void Build(Kind kind, std::span<const Vec2> outline, float scale, int seed);
    void Clear() { m_pieces.clear(); }
    const std::vector<Piece>& pieces() const { return m_pieces; }

    // Colour of a piece over a surface of colour `base`: darker shades lean to `patternColor`,
    // lighter ones to white.
    static Color Shade(Color base, float shade, Color patternColor);

    // At most this many pieces, however small the scale.
    static constexpr size_t kMaxPieces = 1500;

private:
    void BuildBricks(std::span<const Vec2> outline, float scale, uint32_t seed);
    void BuildFlecks(std::span<const Vec2> outline, float scale, uint32_t seed);
    // Adds the part of `cell` inside the outline (convex: one clip; else against its triangles).
    void AddClipped(std::span<const Vec2> cell, float shade);

    std::vector<Piece> m_pieces;
    std::vector<Vec2> m_outline;
    std::vector<std::vector<Vec2>> m_triangles; // the outline cut into triangles when it is concave
    bool m_convex = true;
};

} // namespace kast
