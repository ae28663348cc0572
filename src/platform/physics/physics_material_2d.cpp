/*
 * Replaces a friction or bounciness that is negative, infinite or NaN with the value of a
 * default-constructed material, and logs it under the owner's name.
 */
#include "platform/physics/physics_material_2d.h"

#include "platform/core/log.h"

#include <cmath>

namespace kast {

PhysicsMaterial2D PhysicsMaterial2D::Checked(std::string_view owner) const {
    PhysicsMaterial2D out = *this;
    const PhysicsMaterial2D defaults;
    // The finite test is needed beside the sign test: NaN < 0 is false.
    if (!std::isfinite(friction) || friction < 0.0f) {
        log::Warning("'", owner, "': material '", name, "' has friction ", friction, "; using ",
                     defaults.friction);
        out.friction = defaults.friction;
    }
    if (!std::isfinite(bounciness) || bounciness < 0.0f) {
        log::Warning("'", owner, "': material '", name, "' has bounciness ", bounciness, "; using ",
                     defaults.bounciness);
        out.bounciness = defaults.bounciness;
    }
    return out;
}

} // namespace kast
