/*
 * Hands the object's ParticleEffect over to canvas drawing on waking, then has it draw itself
 * through the canvas renderer. The effect is looked up at each use, so no pointer is kept here.
 */
#include "platform/ui/particle_graphic.h"

#include "platform/core/fields.h"
#include "platform/core/log.h"
#include "platform/core/scene_object.h"
#include "platform/render/particle_effect.h"

namespace kast {

void ParticleGraphic::Describe(Fields& f) {
    f("unitScale", unitScale);
}

ParticleEffect* ParticleGraphic::effect() const {
    return gameObject().GetComponent<ParticleEffect>();
}

void ParticleGraphic::Awake() {
    if (ParticleEffect* e = effect()) {
        e->SetDrawnByCanvas(true);
    } else {
        log::Warning("\"", gameObject().name, "\": a ParticleGraphic has no ParticleEffect to draw");
    }
}

void ParticleGraphic::Draw(const UIDrawContext& ctx) {
    ParticleEffect* e = effect();
    if (ctx.renderer == nullptr || e == nullptr || !e->isActiveAndEnabled()) {
        return;
    }
    // The scale applies before the pixel mapping: at 128, effect point (1, 0) lands on canvas unit
    // (128, 0).
    e->DrawThrough(*ctx.renderer, ctx.localToPixels * Affine2::Trs({}, 0.0f, {unitScale, unitScale}),
                   ctx.Apply(Color{}));
}

} // namespace kast
