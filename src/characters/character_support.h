#pragma once

#include "platform/core/scene_object.h"
#include "platform/physics/collider_2d.h"

#include <initializer_list>
#include <string>
#include <string_view>

namespace kast {

class SkeletonRenderer;

// Small pieces every character shares: its look, its facing and how it tells who touched it.
namespace characters {

// The name of the animation on track 0; empty without a skeleton or with the track clear.
std::string_view CurrentAnimation(SkeletonRenderer* skeleton);

// Sets `name` on track 0 unless it already plays there (a finished one-shot stays current and
// holds its last pose, so it is not restarted either).
void PlayUnlessCurrent(SkeletonRenderer* skeleton, const std::string& name, bool loop);

// Dresses the skeleton in a fresh skin "new-skin" made of the named skins of its data, added in
// order; resets the slots to the setup pose and applies the animation state once, so the new look
// shows in this frame. A name the data lacks is logged and left out.
void Dress(SkeletonRenderer& skeleton, std::initializer_list<std::string_view> skins);

// Facing is the sign of the skeleton's horizontal scale. A character authored mirrored (a negative
// horizontal scale on its object) starts facing the other way: the flip moves from the object to
// the skeleton, so the object's marker points stay on the sides they were authored on.
void TakeFacingFromObject(SkeletonRenderer& skeleton);

// The component of type T that answers for a collider: on the collider's own object, else on the
// nearest ancestor (a body part belongs to its character).
template <class T> T* Owner(const Collider2D& collider) {
    return collider.gameObject().GetComponentInParent<T>();
}

} // namespace characters
} // namespace kast
