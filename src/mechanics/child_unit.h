#pragma once

#include "mechanics/unit.h"
#include "platform/core/component.h"
#include "platform/core/fields.h"
#include "platform/core/scene_object.h"

namespace kast {

// Sits on a collider that lives on a child of a particle (the hot skin of a lava drop), so that
// whatever touches that collider can reach the particle.
class ChildUnit : public Component {
public:
    Ref<Unit> myUnit;

    void Describe(Fields& f) override { f("myUnit", myUnit); }
    // The particle; an empty myUnit means the one this collider sits under (looked up when first
    // asked, since a scene may wake the child before its particle is built).
    Unit* Particle() {
        if (!myUnit) {
            myUnit = gameObject().GetComponentInParent<Unit>();
        }
        return myUnit.Get();
    }
};

} // namespace kast
