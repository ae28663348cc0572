/*
 * Reads and changes a character's skeleton through its renderer: the animation on track 0, the
 * skin and the facing.
 */
#include "characters/character_support.h"

#include "platform/anim/skin.h"
#include "platform/core/log.h"
#include "platform/render/skeleton_renderer.h"

#include <cmath>

namespace kast::characters {

std::string_view CurrentAnimation(SkeletonRenderer* skeleton) {
    return skeleton != nullptr ? skeleton->state().CurrentName(0) : std::string_view{};
}

void PlayUnlessCurrent(SkeletonRenderer* skeleton, const std::string& name, bool loop) {
    // An empty name equals a clear track's name, so it also ends here and sets nothing.
    if (skeleton == nullptr || CurrentAnimation(skeleton) == name) {
        return;
    }
    skeleton->state().SetAnimation(0, name, loop);
}

void Dress(SkeletonRenderer& skeleton, std::initializer_list<std::string_view> skins) {
    Skeleton& sk = skeleton.skeleton();
    Skin dressed("new-skin");
    for (std::string_view name : skins) {
        if (const Skin* part = sk.FindSkin(name)) {
            dressed.AddSkin(*part);
        } else {
            log::Warning("\"", skeleton.gameObject().name, "\": the skeleton ", skeleton.skeletonFile,
                         " has no skin \"", name, "\"; that part is left out");
        }
    }
    // The reset comes before the animation is applied; the other way round it would wipe the slot
    // changes the animation had just made.
    sk.SetSkin(dressed);
    sk.SetSlotsToSetupPose();
    skeleton.state().Apply(sk);
    skeleton.UpdatePose();
}

void TakeFacingFromObject(SkeletonRenderer& skeleton) {
    Transform& t = skeleton.transform();
    Vec2 scale = t.localScale();
    if (scale.x >= 0.0f) {
        return;
    }
    // An object scale of (-2, 1) becomes (2, 1) and a skeleton scaleX of 1 becomes -1. A second
    // call finds a positive scale and returns early.
    t.SetLocalScale({-scale.x, scale.y});
    Skeleton& sk = skeleton.skeleton();
    sk.scaleX = -std::fabs(sk.scaleX);
}

} // namespace kast::characters
