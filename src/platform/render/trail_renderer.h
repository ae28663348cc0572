#pragma once

#include "platform/render/renderer.h"
#include "platform/render/renderer_component.h"

#include <deque>
#include <vector>

namespace kast {

// A ribbon left behind by a moving object: the finger trail over the level, streaks behind
// thrown things. It remembers where its object was; each point lives `time` seconds of game time
// and the ribbon tapers and fades from the object (head) to the oldest point (tail).
class TrailRenderer : public RendererComponent {
public:
    float time = 1.0f;                      // seconds a point lives; 0 or less keeps none
    float startWidth = 0.1f;                // world units, at the head
    float endWidth = 0.0f;                  // world units, at the tail
    Color startColor;                       // at the head
    Color endColor{1.0f, 1.0f, 1.0f, 0.0f}; // at the tail
    Color materialColor;                    // multiplies both ends: the trail's flat colour material
    float minVertexDistance = 0.05f;        // world units the object moves before a new point is kept
    int numCapVertices = 0;                 // extra corners rounding each end; 0 cuts them square
    bool emitting = true;                   // false keeps the points (they still age) but adds none

    // Forgets every point; the ribbon starts again from where the object is next.
    void Clear();
    // Recorded points, oldest first (the live head at the object is not one of them).
    int positionCount() const { return static_cast<int>(m_points.size()); }
    Vec2 GetPosition(int index) const;
    // Records a point now, as if the object had passed there.
    void AddPosition(Vec2 world);

    void OnEnable() override;
    void LateUpdate(float dt) override;
    Bounds WorldBounds() const override;
    void Draw(Renderer& renderer, const Camera& camera) override;
    void Describe(Fields& f) override;

private:
    struct Point {
        Vec2 position;
        double birth = 0.0; // game time it was recorded
    };
    void Forget();

    std::deque<Point> m_points;
    std::vector<ColorVertex> m_vertices;
    std::vector<int> m_indices;
};

} // namespace kast
