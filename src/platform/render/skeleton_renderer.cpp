/*
 * Keeps one object's posed skeleton and animation state, and draws them. Loading is lazy: the
 * accessors, the updates and Draw go through EnsureLoaded, which compares the file name with the
 * one last loaded and takes the data from a cache shared by all renderers. Each Update advances
 * the animations, applies them to the bones and then lets UpdatePose derive the world transforms.
 * Draw poses once more before it collects the shapes.
 */
#include "platform/render/skeleton_renderer.h"

#include "platform/content/content.h"
#include "platform/core/fields.h"
#include "platform/core/log.h"
#include "platform/core/scene_object.h"
#include "platform/render/camera.h"
#include "platform/render/renderer.h"
#include "platform/render/sprite_library.h"

#include <unordered_map>

namespace kast {

namespace {

std::unordered_map<std::string, std::shared_ptr<const SkeletonData>>& Cache() {
    static std::unordered_map<std::string, std::shared_ptr<const SkeletonData>> cache;
    return cache;
}

const std::shared_ptr<const SkeletonData>& EmptyData() {
    static const std::shared_ptr<const SkeletonData> empty = std::make_shared<const SkeletonData>();
    return empty;
}

} // namespace

std::shared_ptr<const SkeletonData> SkeletonRenderer::LoadData(const std::string& file) {
    std::string path = Content::Root() + "/" + file;
    auto& cache = Cache();
    // A hit may be null: the file failed before and is not tried again until ClearCache.
    if (auto it = cache.find(path); it != cache.end()) {
        return it->second;
    }
    std::shared_ptr<const SkeletonData> data;
    // Content names files below its own folder; a path that climbs out of it is refused.
    if (file.empty() || file.front() == '/' || file.find("..") != std::string::npos) {
        // The test is on the plain text, so "hero..json" is refused just like "../hero.json".
        log::Error("skeleton file \"", file, "\": not a path inside the content folder");
    } else {
        data = SkeletonData::LoadFile(path);
    }
    cache[path] = data; // a broken file is reported once, not every time an object uses it
    return data;
}

// Renderers that have loaded are not told: EnsureLoaded compares names only, so they keep their
// skeleton until the name changes or SetSkeletonFile is called.
void SkeletonRenderer::ClearCache() {
    Cache().clear();
}

void SkeletonRenderer::Describe(Fields& f) {
    RendererComponent::Describe(f);
    f("skeletonFile", skeletonFile);
    f("skin", skin);
    f("startAnimation", startAnimation);
    f("loop", loop);
    f("timeScale", timeScale);
    f("color", color);
}

void SkeletonRenderer::EnsureLoaded() {
    if (m_skeleton && m_loadedFile == skeletonFile) {
        return;
    }
    // Set before UpdatePose runs below, because that calls back into this method and must find the
    // load done, or the two would recurse without end.
    m_loadedFile = skeletonFile;
    m_shapes.clear();
    std::shared_ptr<const SkeletonData> data = skeletonFile.empty() ? nullptr : LoadData(skeletonFile);
    bool real = data != nullptr;
    if (!real) {
        // Keeps m_skeleton and m_state non-null after a failed load, so callers need no check.
        data = EmptyData();
    }
    m_skeleton = std::make_unique<Skeleton>(data);
    m_state = std::make_unique<AnimationState>(data);
    m_state->timeScale = timeScale;
    if (real && !skin.empty()) {
        m_skeleton->SetSkin(skin);
    }
    if (real && !startAnimation.empty()) {
        m_state->SetAnimation(0, startAnimation, loop);
        // Poses the bones at once, so a draw before the first Update already shows the start
        // animation.
        m_state->Apply(*m_skeleton);
    }
    UpdatePose();
}

Skeleton& SkeletonRenderer::skeleton() {
    EnsureLoaded();
    return *m_skeleton;
}

AnimationState& SkeletonRenderer::state() {
    EnsureLoaded();
    return *m_state;
}

void SkeletonRenderer::SetSkeletonFile(const std::string& file) {
    skeletonFile = file;
    // Dropping the skeleton forces a rebuild even under the same name; the data itself still comes
    // from the cache.
    m_skeleton.reset();
    EnsureLoaded();
}

void SkeletonRenderer::UpdatePose() {
    EnsureLoaded();
    Skeleton& sk = *m_skeleton;
    Vec2 scale = transform().lossyScale();
    float facingX = sk.scaleX;
    float facingY = sk.scaleY;
    sk.position = transform().position();
    // With a facing of -1 and an object scale of 2 the bones are derived at -2, then the field
    // goes back to -1. Left at -2, the next call would make it -4.
    sk.scaleX = facingX * scale.x;
    sk.scaleY = facingY * scale.y;
    sk.UpdateWorldTransform();
    // The skeleton's own scale stays what game code set: it is the facing, not the object's size.
    sk.scaleX = facingX;
    sk.scaleY = facingY;
}

void SkeletonRenderer::Start() {
    if (skeletonFile.empty()) {
        log::Warning("SkeletonRenderer on \"", gameObject().name,
                     "\" names no skeleton file; it draws nothing");
    }
    EnsureLoaded();
}

void SkeletonRenderer::Update(float dt) {
    EnsureLoaded();
    m_state->timeScale = timeScale;
    m_state->Update(dt);
    m_state->Apply(*m_skeleton);
    UpdatePose();
}

void SkeletonRenderer::LateUpdate(float /*dt*/) {
    UpdatePose();
}

Bounds SkeletonRenderer::WorldBounds() const {
    // A const method cannot load, so until the current file is loaded the bounds are a single
    // point at the object.
    if (!m_skeleton || m_loadedFile != skeletonFile) {
        Vec2 p = transform().position();
        return {p, p};
    }
    return m_skeleton->Bounds();
}

void SkeletonRenderer::Draw(Renderer& renderer, const Camera& camera) {
    UpdatePose();
    m_skeleton->CollectShapes(m_shapes);
    DrawShapes(renderer, std::span<const SkeletonShape>(m_shapes),
               camera.WorldToPixelMatrix(renderer.Width(), renderer.Height()), color);
}

} // namespace kast
