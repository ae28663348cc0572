#pragma once

#include "platform/anim/animation_state.h"
#include "platform/anim/skeleton.h"
#include "platform/ui/ui_component.h"

#include <memory>
#include <string>
#include <vector>

namespace kast {

// A skeleton drawn inside a UI tree, where a world-space SkeletonRenderer cannot go: a character
// standing on a menu, a preview in a shop. The skeleton's root sits at the object's pivot point
// and `unitScale` canvas units make one skeleton unit, so the widget's own scale and the canvas
// scale apply as to any picture. Animates on game time; draws under the subtree's alpha and tint.
class SkeletonGraphic : public UIComponent {
public:
    std::string skeletonFile;   // below the content folder, "skeletons/hero.json"
    std::string skin;           // worn from the start; empty wears only the default skin
    std::string startAnimation; // set on track 0 when the skeleton is (re)initialised
    bool loop = true;
    float timeScale = 1.0f;
    float unitScale = 100.0f; // canvas units per skeleton unit
    Color color;

    // The posed skeleton and its state, loaded on first use (an empty skeleton when the file is
    // missing or broken, which is logged once).
    Skeleton& skeleton();
    AnimationState& state();
    // Builds the skeleton afresh from its data: setup pose, `skin`, `startAnimation`.
    void Initialize();

    void Describe(Fields& f) override;
    void Update(float dt) override;
    void Draw(const UIDrawContext& ctx) override;

private:
    void EnsureLoaded();

    std::unique_ptr<Skeleton> m_skeleton;
    std::unique_ptr<AnimationState> m_state;
    std::vector<SkeletonShape> m_shapes;
    std::string m_loadedFile;
};

} // namespace kast
