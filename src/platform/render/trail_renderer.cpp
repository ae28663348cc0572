/*
 * Records where its object has been and draws those points as a tapering, fading ribbon.
 * LateUpdate drops expired points, then adds the object's position once it has moved far enough.
 * Draw walks the points newest first, behind a live head at the object, and builds indexed
 * triangles in target pixels. Ages come from Time::time, so points do not age while that clock
 * stands still. The vertex and index lists are members refilled by Draw, so their storage is
 * reused.
 */
#include "platform/render/trail_renderer.h"

#include "platform/core/fields.h"
#include "platform/core/scene_object.h"
#include "platform/core/time.h"
#include "platform/render/camera.h"
#include "platform/render/shape_paths.h"

#include <algorithm>
#include <cmath>

namespace kast {

namespace {
Color Multiply(Color x, Color y) {
    return {x.r * y.r, x.g * y.g, x.b * y.b, x.a * y.a};
}
// The head is drawn only once it is this far (world units) from the newest point.
constexpr float kHeadGap = 1e-4f;
} // namespace

void TrailRenderer::Describe(Fields& f) {
    RendererComponent::Describe(f);
    f("time", time);
    f("startWidth", startWidth);
    f("endWidth", endWidth);
    f("startColor", startColor);
    f("endColor", endColor);
    f("materialColor", materialColor);
    f("minVertexDistance", minVertexDistance);
    f("numCapVertices", numCapVertices);
    f("emitting", emitting);
}

void TrailRenderer::Clear() {
    m_points.clear();
}

Vec2 TrailRenderer::GetPosition(int index) const {
    if (index < 0 || index >= positionCount()) {
        return {};
    }
    return m_points[static_cast<size_t>(index)].position;
}

void TrailRenderer::AddPosition(Vec2 world) {
    m_points.push_back({world, Time::time});
}

void TrailRenderer::Forget() {
    if (time <= 0.0f) {
        m_points.clear();
        return;
    }
    // Points are appended as time advances, so the expired ones sit at the front and the loop can
    // stop at the first one still young enough.
    while (!m_points.empty() && Time::time - m_points.front().birth > static_cast<double>(time)) {
        m_points.pop_front();
    }
}

void TrailRenderer::OnEnable() {
    RendererComponent::OnEnable();
    Forget();
}

void TrailRenderer::LateUpdate(float /*dt*/) {
    Forget();
    // Forget has already run by now, so a trail that stops emitting still shortens until it is
    // gone.
    if (!emitting || time <= 0.0f) {
        return;
    }
    Vec2 here = transform().position();
    // The distance is taken from the last kept point, not the last frame, so slow movement adds
    // up: in a straight line at 0.02 units a frame with a minimum of 0.05, every third frame
    // records a point.
    if (m_points.empty() || Vec2::Distance(here, m_points.back().position) >= minVertexDistance) {
        AddPosition(here);
    }
}

Bounds TrailRenderer::WorldBounds() const {
    Vec2 here = transform().position();
    Bounds box{here, here};
    for (const Point& p : m_points) {
        box.Encapsulate(p.position);
    }
    // Half the wider end covers the ribbon's edges, which lie to either side of the recorded
    // points.
    float pad = std::max(startWidth, endWidth) * 0.5f;
    return {box.min - Vec2{pad, pad}, box.max + Vec2{pad, pad}};
}

void TrailRenderer::Draw(Renderer& renderer, const Camera& camera) {
    struct Sample {
        Vec2 at;    // pixels
        float half; // half width, pixels
        Color color;
    };
    if (time <= 0.0f) {
        return;
    }
    Affine2 toPixels = camera.WorldToPixelMatrix(renderer.Width(), renderer.Height());
    float scale = shape_paths::LengthScale(toPixels);
    auto sample = [&](Vec2 world, double birth) {
        // Age as a share of the lifetime: a point born 0.25 s ago with time = 1 gets t = 0.25, so
        // widths 0.1 and 0 blend to 0.075. The early return above keeps the divisor positive.
        float t = mathf::Clamp01(static_cast<float>((Time::time - birth) / static_cast<double>(time)));
        Color c = Multiply(Color::Lerp(startColor, endColor, t), materialColor);
        return Sample{toPixels.Apply(world), mathf::Lerp(startWidth, endWidth, t) * scale * 0.5f, c};
    };
    // Head first: the ribbon runs from the object back to its oldest point.
    std::vector<Sample> samples;
    samples.reserve(m_points.size() + 1);
    Vec2 here = transform().position();
    // A head on top of the newest point would leave the first two samples with no direction
    // between them, and the cap at that end needs one.
    if (emitting && isActiveAndEnabled() &&
        (m_points.empty() || Vec2::Distance(here, m_points.back().position) > kHeadGap)) {
        samples.push_back(sample(here, Time::time));
    }
    for (auto it = m_points.rbegin(); it != m_points.rend(); ++it) {
        samples.push_back(sample(it->position, it->birth));
    }
    // A single sample has no direction, and the caps below read samples[1].
    if (samples.size() < 2) {
        return;
    }
    m_vertices.clear();
    m_indices.clear();
    Vec2 lastNormal{0.0f, 1.0f};
    for (size_t i = 0; i < samples.size(); ++i) {
        // An inner sample takes its direction from its two neighbours, which evens out a bend. At
        // either end the clamped index uses the sample itself.
        Vec2 ahead = samples[std::min(i + 1, samples.size() - 1)].at;
        Vec2 behind = samples[i == 0 ? 0 : i - 1].at;
        Vec2 dir = (ahead - behind).Normalized();
        // When the neighbours coincide the previous normal is reused, since a zero normal would
        // pinch the ribbon to a point.
        Vec2 normal = dir.LengthSquared() > 0.0f ? Vec2{-dir.y, dir.x} : lastNormal;
        lastNormal = normal;
        const Sample& s = samples[i];
        m_vertices.push_back({s.at + normal * s.half, s.color});
        m_vertices.push_back({s.at - normal * s.half, s.color});
        if (i > 0) {
            // Sample i owns vertices 2i and 2i + 1. For i = 2, a is 2, and the quad between
            // samples 1 and 2 becomes triangles 2, 3, 4 and 3, 5, 4.
            int a = static_cast<int>(i * 2) - 2;
            m_indices.insert(m_indices.end(), {a, a + 1, a + 2, a + 1, a + 3, a + 2});
        }
    }
    if (numCapVertices > 0) {
        // A half disc on each end, turning from one edge of the ribbon to the other.
        auto cap = [&](size_t index, Vec2 outward) {
            const Sample& s = samples[index];
            // An end that has tapered to nothing has no edge to round.
            if (s.half <= 0.0f) {
                return;
            }
            int center = static_cast<int>(m_vertices.size());
            m_vertices.push_back({s.at, s.color});
            Vec2 side{-outward.y, outward.x};
            int previous = center;
            // With numCapVertices = 3 there are four steps of 45 degrees: k = 0 and k = 4 land on
            // the ribbon's two edges, and the three corners between them round the end.
            int steps = numCapVertices + 1;
            for (int k = 0; k <= steps; ++k) {
                float angle = kPi * static_cast<float>(k) / static_cast<float>(steps);
                Vec2 p = s.at + (side * std::cos(angle) + outward * std::sin(angle)) * s.half;
                m_vertices.push_back({p, s.color});
                int current = static_cast<int>(m_vertices.size()) - 1;
                if (k > 0) {
                    m_indices.insert(m_indices.end(), {center, previous, current});
                }
                previous = current;
            }
        };
        cap(0, (samples[0].at - samples[1].at).Normalized());
        size_t last = samples.size() - 1;
        cap(last, (samples[last].at - samples[last - 1].at).Normalized());
    }
    renderer.FillTriangles(m_vertices, m_indices);
}

} // namespace kast
