#pragma once

#include "platform/core/math.h"

#include <span>
#include <string>

class b2Shape;

namespace kast {

// Receives the shapes a collider is made of, already in its body's space, and turns them into
// fixtures. The helpers refuse shapes that the physics engine cannot take (too small, flat,
// not finite), saying so in the log, so a bad collider becomes no collider rather than a crash.
class ShapeSink {
public:
    explicit ShapeSink(std::string owner) : m_owner(std::move(owner)) {}
    virtual ~ShapeSink() = default;
    ShapeSink(const ShapeSink&) = delete;
    ShapeSink& operator=(const ShapeSink&) = delete;

    // A convex polygon of 3..8 points in any winding; `radius` rounds its corners.
    void AddConvexPolygon(std::span<const Vec2> points, float radius = 0.0f);
    // A simple polygon, concave or with any number of points: split into convex pieces.
    void AddPolygon(std::span<const Vec2> points, float radius = 0.0f);
    void AddCircle(Vec2 centre, float radius);
    // A two-sided segment.
    void AddEdge(Vec2 a, Vec2 b, float radius = 0.0f);

    int added() const { return m_added; }
    const std::string& owner() const { return m_owner; }

protected:
    virtual void Add(const b2Shape& shape) = 0;

private:
    std::string m_owner;
    int m_added = 0;
};

} // namespace kast
