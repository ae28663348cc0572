#pragma once

#include "platform/core/component.h"
#include "platform/core/fields.h"

namespace kast {

// A pin: a bar that holds back matter and blocks the hero until the player pulls it.
class StickBarrier : public Component {
public:
    bool key = false; // a key pin: the hero sets off once every key pin is gone

    void Describe(Fields& f) override { f("key", key); }
};

} // namespace kast
