#pragma once

#include "platform/core/math.h"

#include <cstddef>
#include <span>
#include <vector>

namespace kast {

// Splits a simple polygon (either winding, concave allowed) into convex pieces of at most
// `maxVertices` points each, counter-clockwise: ear clipping, then neighbouring pieces merged
// while they stay convex. Repeated and collinear points are dropped first. Returns nothing for
// an outline without area; a self-crossing outline gives the pieces found before it failed.
std::vector<std::vector<Vec2>> SplitIntoConvex(std::span<const Vec2> outline, size_t maxVertices);

} // namespace kast
