/*
 * Ties engine component classes to the names by which content files ask for them. One function
 * enters them in the ComponentRegistry, so it has to run before anything looks these names up
 * there.
 */
#include "platform/content/engine_components.h"

#include "platform/anim/animation_player.h"
#include "platform/audio/sound_source.h"
#include "platform/core/type_registry.h"
#include "platform/physics/box_collider_2d.h"
#include "platform/physics/circle_collider_2d.h"
#include "platform/physics/edge_collider_2d.h"
#include "platform/physics/hinge_joint_2d.h"
#include "platform/physics/polygon_collider_2d.h"
#include "platform/physics/rigid_body_2d.h"
#include "platform/render/camera.h"
#include "platform/render/particle_effect.h"
#include "platform/render/shape_renderer.h"
#include "platform/render/skeleton_renderer.h"
#include "platform/render/sprite_renderer.h"
#include "platform/render/trail_renderer.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas.h"
#include "platform/ui/image.h"
#include "platform/ui/particle_graphic.h"
#include "platform/ui/rect_mask.h"
#include "platform/ui/scroll_view.h"
#include "platform/ui/skeleton_graphic.h"
#include "platform/ui/slider.h"
#include "platform/ui/text.h"
#include "platform/ui/toggle.h"
#include "platform/ui/widget.h"

namespace kast {

// The class and its name are given separately, so a class can be renamed in C++ without touching
// content. The text is part of the file format: changing it leaves existing files asking for a
// type that is no longer registered.
void RegisterEngineComponents() {
    ComponentRegistry::Register<Camera>("Camera");
    ComponentRegistry::Register<SoundSource>("SoundSource");
    // Physics.
    ComponentRegistry::Register<RigidBody2D>("RigidBody2D");
    // The collider names also begin rules in content_limits.cpp, such as "BoxCollider2D.size" and
    // "PolygonCollider2D.points". Those are matched as text, so a new spelling has to be made in
    // both places or the field falls back to the general limit.
    ComponentRegistry::Register<BoxCollider2D>("BoxCollider2D");
    ComponentRegistry::Register<CircleCollider2D>("CircleCollider2D");
    ComponentRegistry::Register<PolygonCollider2D>("PolygonCollider2D");
    ComponentRegistry::Register<EdgeCollider2D>("EdgeCollider2D");
    ComponentRegistry::Register<HingeJoint2D>("HingeJoint2D");
    // World drawing.
    ComponentRegistry::Register<ShapeRenderer>("ShapeRenderer");
    ComponentRegistry::Register<SpriteRenderer>("SpriteRenderer");
    ComponentRegistry::Register<SkeletonRenderer>("SkeletonRenderer");
    // The limits on particle counts and rates are found under this same name, as are those of
    // TrailRenderer below.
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
    ComponentRegistry::Register<SkeletonGraphic>("SkeletonGraphic");
    ComponentRegistry::Register<ParticleGraphic>("ParticleGraphic");
    ComponentRegistry::Register<RectMask>("RectMask");
    // Not a UI class, though it stands in this group: its header is in platform/anim.
    ComponentRegistry::Register<AnimationPlayer>("AnimationPlayer");
}

} // namespace kast
