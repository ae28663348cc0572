#pragma once

#include "platform/core/component.h"
#include "platform/core/fields.h"
#include "platform/core/math.h"
#include "platform/core/object.h"
#include "platform/render/shape_renderer.h"

#include <string>
#include <vector>

namespace kast {

class StickBarrier;
class RopeNode;

// The pointing hand of a first level, and of the hint: it rests its fingertip on the pin the
// player should pull next, bobbing, with a ring pulsing under the tip (or, named a rope, sweeps
// across it the way a cut goes), and goes away for good the moment a pin that was in place when
// it came moves or leaves, a rope is cut, or the level is decided.
class TapHint : public Component {
public:
    static constexpr float kBob = 0.12f;        // how far the hand lifts off the pin, world units
    static constexpr float kPeriod = 0.9f;      // seconds of one tap
    static constexpr float kRingGrowth = 0.8f;  // the ring's scale grows by this over a tap
    static constexpr float kSwipeReach = 0.45f; // a swipe runs this far to each side of a rope
    static constexpr float kSwipePeriod = 1.4f; // seconds of one swipe and its pause

    std::string pin;         // the name of the pin (or rope) to point at, under the level's root
    Ref<Transform> hand;     // the hand's drawing, its fingertip at its own origin
    Ref<ShapeRenderer> ring; // the pulse under the fingertip

    bool Pointing() const { return m_found && !m_done; }

    void Describe(Fields& f) override;
    void Start() override;
    void Update(float dt) override;

private:
    bool SomethingMoved() const;
    void Finish();

    std::vector<Ref<StickBarrier>> m_pins;
    std::vector<Ref<RopeNode>> m_ropes;
    Vec2 m_tip;
    Vec2 m_across; // a swipe's direction, across the rope
    float m_time = 0.0f;
    float m_ringAlpha = 1.0f;
    bool m_found = false;
    bool m_done = false;
    bool m_swipe = false;
};

} // namespace kast
