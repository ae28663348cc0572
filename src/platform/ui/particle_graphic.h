#pragma once

#include "platform/ui/ui_component.h"

namespace kast {

class ParticleEffect;

// A particle effect drawn inside a UI tree, where the world's renderer cannot go: smoke over a
// panel, a burst of coins over a prize. It draws the ParticleEffect on its own object, which then
// keeps its particles in the object's space and leaves the world's renderer alone. `unitScale`
// canvas units make one unit of the effect, so the world-unit presets of content/effects.json
// keep their look (128 is one unit of the play world on the reference canvas). The effect runs on
// game time as any; the subtree's alpha and tint apply to its particles.
class ParticleGraphic : public UIComponent {
public:
    float unitScale = 128.0f; // canvas units per effect unit

    // The effect it draws, or nullptr when its object has none.
    ParticleEffect* effect() const;

    void Describe(Fields& f) override;
    void Awake() override;
    void Draw(const UIDrawContext& ctx) override;
};

} // namespace kast
