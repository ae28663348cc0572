#pragma once

#include "mechanics/stick_barrier.h"
#include "platform/core/component.h"
#include "platform/core/fields.h"

namespace kast {

// The trigger at a pin's leading end: when it runs into another pin while its pin is moving, the
// pin stops and slides back to where it began.
class HeadStick : public Component {
public:
    Ref<StickBarrier> stickBarrier; // the pin this head belongs to; the pin it sits on when empty
    bool continueDetect = false;    // when set the head ignores every contact

    void Describe(Fields& f) override;
    void Awake() override;
    void OnTriggerEnter2D(Collider2D& other) override;

private:
    StickBarrier* Pin();
};

} // namespace kast
