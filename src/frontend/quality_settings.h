#pragma once

#include "game/utils.h"
#include "platform/render/particle_effect.h"

namespace kast {

// What the image-quality switch changes: with "medium image" set, every particle effect of the
// game (sparks, smoke, splashes, the drifting motes of the play scene and the menu) draws half its
// particles. Applied when the settings load and whenever the switch flips.
struct QualitySettings {
    static constexpr float kMediumDensity = 0.5f;

    static void Apply() { ParticleEffect::densityScale = Utils::useMediumImage ? kMediumDensity : 1.0f; }
};

} // namespace kast
