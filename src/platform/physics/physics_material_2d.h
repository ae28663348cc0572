#pragma once

#include "platform/core/fields.h"

#include <string>
#include <string_view>

namespace kast {

// How a surface grips and bounces: stone, wood, the default. A plain value: bodies and colliders
// hold their own copy, so "sharing" a material means giving several of them the same values
// (the play controller's stone material is copied into each petrified particle).
struct PhysicsMaterial2D {
    std::string name;        // for content and the log; plays no part in the simulation
    float friction = 0.4f;   // Coulomb coefficient, >= 0; two surfaces combine as sqrt(a * b)
    float bounciness = 0.0f; // restitution, 0 (dead) .. 1 (elastic); two surfaces take the larger

    void Describe(Fields& f) {
        f("name", name);
        f("friction", friction);
        f("bounciness", bounciness);
    }
    bool operator==(const PhysicsMaterial2D&) const = default;

    // A copy with negative or non-numeric values replaced by the defaults, logging what was wrong.
    PhysicsMaterial2D Checked(std::string_view owner) const;
};

} // namespace kast
