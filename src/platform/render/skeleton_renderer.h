#pragma once

#include "platform/anim/animation_state.h"
#include "platform/anim/skeleton.h"
#include "platform/render/renderer_component.h"

#include <memory>
#include <string>
#include <vector>

namespace kast {

// Draws an animated skeleton at its object: heroes, enemies, the hostage, chests, the castle's
// hammer. Owns the posed skeleton and its animation state; game code sets animations, skins and
// the facing (the skeleton's scaleX sign) through skeleton() and state().
class SkeletonRenderer : public RendererComponent {
public:
    std::string skeletonFile;   // below the content folder, "skeletons/hero.json"
    std::string skin;           // worn from the start; empty wears only the default skin
    std::string startAnimation; // set on track 0 when the skeleton loads; empty for none
    bool loop = true;           // for the start animation
    float timeScale = 1.0f;     // speeds every track up or down; 0 freezes the pose
    Color color;                // multiplies every colour (fades, hit flashes)

    // The posed skeleton and its state; an empty skeleton that draws nothing when the file is
    // missing or broken. The file loads on first use (so other components may reach them in
    // their Awake) and again whenever `skeletonFile` has changed since; a new load wears `skin`
    // and starts `startAnimation`.
    Skeleton& skeleton();
    AnimationState& state();
    // True when a skeleton file was read.
    bool HasData() { return !skeleton().Data().bones.empty(); }

    // Loads `file` afresh, even when it is the one already shown.
    void SetSkeletonFile(const std::string& file);

    // Places the skeleton at the object and derives the bone transforms: the object's world
    // position, and its world scale times the skeleton's own scale (whose x sign is the facing).
    // Runs before every draw and after every update; call it after moving the object by hand to
    // read bone positions at once.
    void UpdatePose();

    // Skeleton files are read once per path and shared; this forgets them (content reloads, tests).
    static void ClearCache();
    // The shared data for a content-relative path, or null (logged once) when it cannot be read.
    static std::shared_ptr<const SkeletonData> LoadData(const std::string& file);

    void Start() override;
    void Update(float dt) override;
    void LateUpdate(float dt) override;
    Bounds WorldBounds() const override;
    void Draw(Renderer& renderer, const Camera& camera) override;
    void Describe(Fields& f) override;

private:
    void EnsureLoaded();

    std::unique_ptr<Skeleton> m_skeleton;
    std::unique_ptr<AnimationState> m_state;
    std::vector<SkeletonShape> m_shapes;
    std::string m_loadedFile; // what m_skeleton was made from
};

} // namespace kast
