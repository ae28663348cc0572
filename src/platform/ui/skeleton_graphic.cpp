/*
 * Loads a skeleton on first use, advances its animation in Update and turns the pose into shapes
 * in Draw. Everything that touches the skeleton goes through EnsureLoaded first, so a changed
 * skeletonFile takes effect at the next use. Loading again replaces both objects, and references
 * obtained earlier from skeleton() or state() then dangle.
 */
#include "platform/ui/skeleton_graphic.h"

#include "platform/core/fields.h"
#include "platform/render/skeleton_renderer.h"
#include "platform/render/sprite_library.h"

namespace kast {

void SkeletonGraphic::Describe(Fields& f) {
    f("skeletonFile", skeletonFile);
    f("skin", skin);
    f("startAnimation", startAnimation);
    f("loop", loop);
    f("timeScale", timeScale);
    f("unitScale", unitScale);
    f("color", color);
}

void SkeletonGraphic::EnsureLoaded() {
    if (m_skeleton && m_loadedFile == skeletonFile) {
        return;
    }
    Initialize();
}

void SkeletonGraphic::Initialize() {
    // Recorded even if loading fails, so EnsureLoaded does not try the same file again on each
    // frame.
    m_loadedFile = skeletonFile;
    std::shared_ptr<const SkeletonData> data =
        skeletonFile.empty() ? nullptr : SkeletonRenderer::LoadData(skeletonFile);
    const bool real = data != nullptr;
    if (!real) {
        // Empty data still yields a skeleton and a state, so the accessors have something to
        // return.
        data = std::make_shared<const SkeletonData>();
    }
    m_skeleton = std::make_unique<Skeleton>(data);
    m_state = std::make_unique<AnimationState>(data);
    if (real && !skin.empty()) {
        m_skeleton->SetSkin(skin);
    }
    if (real && !startAnimation.empty()) {
        m_state->SetAnimation(0, startAnimation, loop);
        // Poses the skeleton at once, so a Draw before the first Update already shows the start
        // animation.
        m_state->Apply(*m_skeleton);
    }
    m_skeleton->UpdateWorldTransform();
}

Skeleton& SkeletonGraphic::skeleton() {
    EnsureLoaded();
    return *m_skeleton;
}

AnimationState& SkeletonGraphic::state() {
    EnsureLoaded();
    return *m_state;
}

void SkeletonGraphic::Update(float dt) {
    EnsureLoaded();
    // Copied on each update, so a time scale set directly on the state does not last.
    m_state->timeScale = timeScale;
    m_state->Update(dt);
    m_state->Apply(*m_skeleton);
}

void SkeletonGraphic::Draw(const UIDrawContext& ctx) {
    if (ctx.renderer == nullptr) {
        return;
    }
    EnsureLoaded();
    m_skeleton->position = {};
    m_skeleton->UpdateWorldTransform();
    m_skeleton->CollectShapes(m_shapes);
    const Affine2 toPixels = ctx.localToPixels * Affine2::Trs({}, 0.0f, {unitScale, unitScale});
    DrawShapes(*ctx.renderer, std::span<const SkeletonShape>(m_shapes), toPixels, ctx.Apply(color));
}

} // namespace kast
