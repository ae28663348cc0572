#pragma once

#include "platform/core/math.h"

#include <box2d/box2d.h>

namespace kast {

// The engine's vectors and Box2D's are the same two floats; and what both kinds of body do with
// them alike.
inline b2Vec2 ToB2(Vec2 v) {
    return {v.x, v.y};
}
inline Vec2 FromB2(b2Vec2 v) {
    return {v.x, v.y};
}

// Holds a body's frozen axes: its position back where they were frozen, and no speed along them.
inline void HoldFrozenAxes(bool freezeX, bool freezeY, b2Vec2 frozen, b2Vec2& position, b2Vec2& velocity) {
    if (freezeX) {
        position.x = frozen.x;
        velocity.x = 0.0f;
    }
    if (freezeY) {
        position.y = frozen.y;
        velocity.y = 0.0f;
    }
}

} // namespace kast
