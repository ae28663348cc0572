#pragma once

#include "platform/core/math.h"
#include "platform/core/transform.h"

#include <span>
#include <vector>

namespace kast {

// Outlines and small geometric tests shared by the world renderers. Outlines are simple polygons,
// counter-clockwise in a y-up space, without a repeated closing point.
namespace shape_paths {

// A rectangle of `size` centred on `center`, turned `degrees` counter-clockwise, with corners
// rounded by `radius` (clamped to half the shorter side; half of it makes a capsule).
// `cornerSegments` steps per quarter turn.
void RoundedRect(Vec2 center, Vec2 size, float radius, float degrees, int cornerSegments,
                 std::vector<Vec2>& out);
void Circle(Vec2 center, float radius, int segments, std::vector<Vec2>& out);
// Steps for a quarter turn of a corner of `pixelRadius`, enough to look round.
int CornerSegments(float pixelRadius);

// How much `m` stretches lengths on average (exact for rotation with even scale).
float LengthScale(const Affine2& m);
// True when `m` keeps circles round: rotation, mirroring and even scale only.
bool KeepsCircles(const Affine2& m);
// True when `m` keeps axis-aligned boxes axis-aligned (no turn other than quarter turns).
bool KeepsAxes(const Affine2& m);

Bounds BoundsOf(std::span<const Vec2> points);
// The box around `local` mapped through `m`.
Bounds Transformed(const Bounds& local, const Affine2& m);
float SignedArea(std::span<const Vec2> polygon);
bool IsConvex(std::span<const Vec2> polygon);
bool Contains(std::span<const Vec2> polygon, Vec2 p);
// Distance from `p` to the nearest edge of the closed outline.
float DistanceToEdge(std::span<const Vec2> polygon, Vec2 p);
// Cuts `subject` down to its part inside the convex, counter-clockwise `clip`; `out` is empty
// when nothing is left.
void ClipToConvex(std::span<const Vec2> subject, std::span<const Vec2> clip, std::vector<Vec2>& out);

} // namespace shape_paths
} // namespace kast
