/*
 * Turns off collisions in the physics layer table pair by pair, skipping pairs already ignored.
 */
#include "characters/character_layers.h"

#include "platform/physics/physics_2d.h"

namespace kast {

void CharacterLayers::Apply() {
    auto quiet = [](int a, int b) {
        if (!Physics2D::GetIgnoreLayerCollision(a, b)) {
            Physics2D::IgnoreLayerCollision(a, b, true);
        }
    };
    quiet(kHero, kEnemies);
    // Layer 21 is not skipped, so markers ignore one another too.
    for (int layer = 0; layer < 32; ++layer) {
        if (layer != kHero) {
            quiet(kMarkers, layer);
        }
    }
}

} // namespace kast
