#pragma once

#include "platform/core/component.h"
#include "platform/core/fields.h"
#include "platform/core/math.h"
#include "platform/physics/rigid_body_2d.h"

#include <array>

namespace kast {

// A pin: a bar that holds back matter and blocks the hero until the player pulls it. A pin with a
// direction flies out that way until it leaves the screen, where it is retired, or until its head
// runs into another pin, when it slides back to where it began. A free pin glides to its end
// position and, on the next touch, back to its start.
class StickBarrier : public Component {
public:
    enum class MOVETYPE : int { RIGHT = 0, LEFT = 1, UP = 2, DOWN = 3, FREE = 4 };
    static constexpr std::array<const char*, 5> kMoveTypeNames = {"RIGHT", "LEFT", "UP", "DOWN", "FREE"};

    static constexpr float speedAdd = 2.0f;         // multiplies a directional pin's speed
    static constexpr float kDefaultSpeed = 2.0f;
    static constexpr float kLocalTolerance = 0.003f; // arrival, in the parent's units
    static constexpr float kWorldTolerance = 0.03f;  // arrival of a pin moving in world units

    bool key = false; // a key pin: the hero sets off once every key pin is gone
    MOVETYPE _moveType = MOVETYPE::RIGHT;
    Ref<RigidBody2D> _rig2D;
    float moveSpeed = kDefaultSpeed; // directional: world units per second before speedAdd; free: approach rate
    bool isMove2Pos = false; // free pins: move and compare in world units, else in the parent's
    Vec2 vEndPos;            // free pins: where the pin goes when pulled
    Vec2 vStartPos;          // where the pin rests
    bool beginMove = false;  // in motion
    bool moveBack = false;   // returning to vStartPos (a free pin at rest: its next move goes back)

    // One physics step towards `endPos` in the parent's units: the fraction step x moveSpeed
    // (at most all) of the way there.
    void MoveStick(Vec2 endPos);
    // The same step in world units.
    void MoveStick2Pos(Vec2 endPos);
    // One physics step of motion; runs every step while beginMove is set.
    void MoveStickBarrie();

    // Level authoring, never during play: record where the pin rests, and where a free pin goes.
    void SaveStartPos();
    void SaveEndPos();

    // The unit vector of a directional pin's flight; zero for a free pin.
    static Vec2 Direction(MOVETYPE type);

    void Describe(Fields& f) override;
    template <class M> static void DescribeMethods(M& m) {
        m("SaveStartPos", &StickBarrier::SaveStartPos);
        m("SaveEndPos", &StickBarrier::SaveEndPos);
    }

    void Awake() override;
    // First frame: a directional pin remembers where it rests.
    void Start() override;
    void FixedUpdate() override;
    // Pulled out of view during play: the pin is retired and leaves the key-pin list.
    void OnBecameInvisible() override;

private:
    void ArriveLocal(Vec2 target);
};

} // namespace kast
