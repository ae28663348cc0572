/*
 * Turns off collisions between layer pairs from a fixed table, then between the ring grip's layer
 * and all 32 layers, itself included. Pairs outside both sets keep their current setting, such as
 * StoneSkin with Water or Lava, which petrifying relies on.
 */
#include "mechanics/physics_layers.h"

#include "platform/physics/physics_2d.h"

namespace kast {

void PhysicsLayers::Apply() {
    static constexpr int kQuiet[][2] = {
        {LavaContact, Lava}, {LavaContact, LavaContact}, {LavaContact, Gas},   {LavaContact, Pin},
        {LavaContact, PinHead}, {PinHead, Water},        {PinHead, Lava},      {PinHead, Gem},
        {PinHead, Gas},         {PinHead, Stone},        {PinHead, PinHead},   {PinHead, Rope},
        {StoneSkin, StoneSkin}, {StoneSkin, Stone},      {StoneSkin, Default}, {StoneSkin, Gem},
        {StoneSkin, Gas},       {StoneSkin, Pin},        {StoneSkin, PinHead}, {StoneSkin, LavaContact},
        {StoneSkin, Rope},
    };
    auto quiet = [](int a, int b) {
        // Asks before writing, so a repeated Apply changes nothing; a pair needs listing in one
        // order.
        if (!Physics2D::GetIgnoreLayerCollision(a, b)) {
            Physics2D::IgnoreLayerCollision(a, b, true);
        }
    };
    for (const auto& pair : kQuiet) {
        quiet(pair[0], pair[1]);
    }
    // A ring's grip is a target for the finger's cast alone: it touches nothing, not even matter.
    for (int layer = 0; layer < 32; ++layer) {
        quiet(PinRing, layer);
    }
}

} // namespace kast
