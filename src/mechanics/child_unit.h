#pragma once

#include "mechanics/unit.h"
#include "platform/core/component.h"
#include "platform/core/fields.h"

namespace kast {

// Sits on a collider that lives on a child of a particle (the hot skin of a lava drop), so that
// whatever touches that collider can reach the particle.
class ChildUnit : public Component {
public:
    Ref<Unit> myUnit;

    void Describe(Fields& f) override { f("myUnit", myUnit); }
};

} // namespace kast
