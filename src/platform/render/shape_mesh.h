#pragma once

#include "platform/core/math.h"
#include "platform/render/renderer.h"

#include <span>
#include <vector>

namespace kast {

// Turns shapes into coloured triangles. The renderer builds each shape through one of these; code
// that draws hundreds of small shapes a frame (particles, liquids) can gather them into one mesh
// and hand it to Renderer::FillTriangles in a single call. Coordinates are whatever the caller
// uses (screen pixels for the renderer); tolerances assume about one unit per pixel.
class ShapeMesh {
public:
    std::vector<ColorVertex> vertices;
    std::vector<int> indices; // three per triangle, into `vertices`

    void Clear() {
        vertices.clear();
        indices.clear();
    }
    bool Empty() const { return indices.empty(); }

    // Simple polygon, either winding, by ear clipping. Repeated and collinear points are fine; a
    // self-crossing outline fills what it can without failing.
    void AddPolygon(std::span<const Vec2> points, Color color);
    void AddCircle(Vec2 center, float radius, Color color, int segments = 0);
    void AddSoftCircle(Vec2 center, float radius, Color innerColor, Color outerColor, int segments = 0);
    void AddRect(float x, float y, float w, float h, Color color);
    void AddRoundedRect(float x, float y, float w, float h, float radius, Color color);
    // Each segment is a quad; at a bend the inner edges meet at one point and the outer side is
    // filled with an arc, so a translucent line is not darker where segments meet (except where a
    // bend is too sharp for its short segments, where they overlap a little).
    void AddLineStrip(std::span<const Vec2> points, float width, Color color, bool closed = false);

    // Enough segments for a circle of `radius` to stray less than a quarter pixel from round.
    static int CircleSegments(float radius);

private:
    struct Segment {
        Vec2 dir;    // unit, from start to end
        Vec2 normal; // unit, dir turned a quarter to the left (+x towards +y)
        float length = 0.0f;
        Vec2 startLeft, startRight, endLeft, endRight;
    };

    int AddVertex(Vec2 p, Color c);
    void AddTriangle(int a, int b, int c);
    // Triangles from `pivot` to each consecutive pair on the arc around `center` from `from` to
    // `to` (both at `radius` from the centre), turning `sweep` radians.
    void AddArcFan(int pivot, Vec2 center, Vec2 from, float sweep, float radius, Color color);
    std::vector<Vec2> m_scratch;
    std::vector<int> m_ring;
    std::vector<Segment> m_segments;
};

} // namespace kast
