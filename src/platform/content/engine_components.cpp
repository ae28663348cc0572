#include "platform/content/engine_components.h"

#include "platform/anim/animation_player.h"
#include "platform/audio/sound_source.h"
#include "platform/core/type_registry.h"
#include "platform/render/camera.h"
#include "platform/render/particle_effect.h"
#include "platform/render/shape_renderer.h"
#include "platform/render/skeleton_renderer.h"
#include "platform/render/sprite_renderer.h"
#include "platform/render/trail_renderer.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas.h"
#include "platform/ui/image.h"
#include "platform/ui/scroll_view.h"
#include "platform/ui/slider.h"
#include "platform/ui/text.h"
#include "platform/ui/toggle.h"
#include "platform/ui/widget.h"

namespace kast {

void RegisterEngineComponents() {
    ComponentRegistry::Register<Camera>("Camera");
    ComponentRegistry::Register<SoundSource>("SoundSource");
    // World drawing.
    ComponentRegistry::Register<ShapeRenderer>("ShapeRenderer");
    ComponentRegistry::Register<SpriteRenderer>("SpriteRenderer");
    ComponentRegistry::Register<SkeletonRenderer>("SkeletonRenderer");
    ComponentRegistry::Register<ParticleEffect>("ParticleEffect");
    ComponentRegistry::Register<TrailRenderer>("TrailRenderer");
    // UI.
    ComponentRegistry::Register<Canvas>("Canvas");
    ComponentRegistry::Register<Widget>("Widget");
    ComponentRegistry::Register<Image>("Image");
    ComponentRegistry::Register<Text>("Text");
    ComponentRegistry::Register<Button>("Button");
    ComponentRegistry::Register<Slider>("Slider");
    ComponentRegistry::Register<ScrollView>("ScrollView");
    ComponentRegistry::Register<Toggle>("Toggle");
    ComponentRegistry::Register<AnimationPlayer>("AnimationPlayer");
}

} // namespace kast
