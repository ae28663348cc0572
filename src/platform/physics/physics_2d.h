#pragma once

#include "platform/core/math.h"
#include "platform/physics/cast_hit.h"
#include "platform/physics/layer_mask.h"

#include <limits>
#include <vector>

namespace kast {

class Collider2D;

// Questions about the current world's physics. Every query takes a layer mask (bit n = layer n)
// and reports triggers as well as solid colliders; fixtures waiting for the next step are made
// first. Bodies are where the last step (or their creation) left them.
class Physics2D {
public:
    static constexpr float kInfinity = std::numeric_limits<float>::infinity();

    // The collider that contains `from`, if any (so a zero-length cast is a point test);
    // otherwise the closest collider the segment from `from` to `to` crosses.
    static CastHit LineCast(Vec2 from, Vec2 to, int layerMask = LayerMask::All);
    // The same along `direction` (any length but zero) for `distance` world units.
    static CastHit Raycast(Vec2 origin, Vec2 direction, float distance = kInfinity,
                           int layerMask = LayerMask::All);
    // A collider touching the disc, or null; which one, when several do, is the broad phase's order.
    static Collider2D* OverlapCircle(Vec2 centre, float radius, int layerMask = LayerMask::All);
    static std::vector<Collider2D*> OverlapCircleAll(Vec2 centre, float radius,
                                                     int layerMask = LayerMask::All);
    static Collider2D* OverlapPoint(Vec2 point, int layerMask = LayerMask::All);

    // Layers 0..31. Every new physics world starts with all layers colliding.
    static void IgnoreLayerCollision(int a, int b, bool ignore = true);
    static bool GetIgnoreLayerCollision(int a, int b);

    static Vec2 gravity();
    static void SetGravity(Vec2 gravity);
};

} // namespace kast
