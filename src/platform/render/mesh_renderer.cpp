/*
 * Turns shapes into triangles in one shared mesh and hands them to the backend. Each method
 * follows the same order: Clear drops the triangles of the shape before, an Add call builds the
 * new ones, and Fill passes them on before the method returns. Skip the Clear and earlier shapes
 * would be drawn again.
 */
#include "platform/render/mesh_renderer.h"

namespace kast {

void MeshRenderer::FillPolygon(std::span<const Vec2> points, Color color) {
    m_mesh.Clear();
    m_mesh.AddPolygon(points, color);
    Fill();
}

void MeshRenderer::FillCircle(Vec2 center, float radius, Color color, int segments) {
    m_mesh.Clear();
    m_mesh.AddCircle(center, radius, color, segments);
    Fill();
}

void MeshRenderer::FillSoftCircle(Vec2 center, float radius, Color innerColor, Color outerColor) {
    m_mesh.Clear();
    m_mesh.AddSoftCircle(center, radius, innerColor, outerColor);
    Fill();
}

void MeshRenderer::FillRect(float x, float y, float w, float h, Color color) {
    m_mesh.Clear();
    m_mesh.AddRect(x, y, w, h, color);
    Fill();
}

void MeshRenderer::FillRoundedRect(float x, float y, float w, float h, float radius, Color color) {
    m_mesh.Clear();
    m_mesh.AddRoundedRect(x, y, w, h, radius, color);
    Fill();
}

void MeshRenderer::LineStrip(std::span<const Vec2> points, float width, Color color, bool closed) {
    m_mesh.Clear();
    m_mesh.AddLineStrip(points, width, color, closed);
    Fill();
}

} // namespace kast
