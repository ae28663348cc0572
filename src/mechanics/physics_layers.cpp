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
    for (const auto& pair : kQuiet) {
        if (!Physics2D::GetIgnoreLayerCollision(pair[0], pair[1])) {
            Physics2D::IgnoreLayerCollision(pair[0], pair[1], true);
        }
    }
}

} // namespace kast
