#pragma once

#include "platform/render/renderer.h"
#include "platform/render/shape_mesh.h"

namespace kast {

// A renderer that draws every shape as triangles: each shape call builds its mesh (ShapeMesh) and
// hands it to FillTriangles, the one drawing call a backend must give. The SDL window, the
// software rasteriser and the draw list of the UI all draw this way.
class MeshRenderer : public Renderer {
public:
    void FillPolygon(std::span<const Vec2> points, Color color) override;
    void FillCircle(Vec2 center, float radius, Color color, int segments = 0) override;
    void FillSoftCircle(Vec2 center, float radius, Color innerColor, Color outerColor) override;
    void FillRect(float x, float y, float w, float h, Color color) override;
    void FillRoundedRect(float x, float y, float w, float h, float radius, Color color) override;
    void LineStrip(std::span<const Vec2> points, float width, Color color, bool closed = false) override;

private:
    void Fill() { FillTriangles(m_mesh.vertices, m_mesh.indices); }

    ShapeMesh m_mesh; // rebuilt for each shape without reallocating
};

} // namespace kast
