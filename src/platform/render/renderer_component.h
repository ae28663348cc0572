#pragma once

#include <string>

#include "platform/core/component.h"
#include "platform/core/math.h"

namespace kast {

class Renderer;
class Camera;

// Named sorting layers, back to front. Within a layer, higher order draws later (on top).
struct SortingLayers {
    static int Order(const std::string& name); // unknown names sort with "Default"
    static bool Known(const std::string& name);
};

// Everything that draws in the world. Its bounds also decide visibility: when they stop
// overlapping the main camera's view, the object gets OnBecameInvisible (only after it was seen).
class RendererComponent : public Component {
public:
    std::string sortingLayer = "Default";
    int orderInLayer = 0;

    virtual Bounds WorldBounds() const = 0;
    // Where the renderer may put pixels, when its look reaches beyond the bounds that decide its
    // visibility (a glow); the cached backdrop keeps clear of it.
    virtual Bounds DrawBounds() const { return WorldBounds(); }
    // Draws in world units through the camera's mapping.
    virtual void Draw(Renderer& renderer, const Camera& camera) = 0;
    // A key for everything Draw would put on `target` through `camera` now: the same key, the
    // same pixels. False when the renderer cannot tell (it animates, or draws from state it does
    // not show): it is then drawn every frame. Renderers that can tell are drawn once into the
    // cached backdrop of the frame while they stay the same.
    virtual bool DrawKey(const Renderer& /*target*/, const Camera& /*camera*/, uint64_t& /*key*/) const {
        return false;
    }

    bool isVisible() const { return m_visible; }

    void Describe(Fields& f) override;
    void OnEnable() override;
    void OnDisable() override;

private:
    friend class RenderSystem;
    bool m_visible = false;
    uint64_t m_sequence = 0; // creation order, for a stable draw order
    size_t m_slot = kNoSlot; // its place among the render system's renderers
    static constexpr size_t kNoSlot = ~size_t{0};
};

} // namespace kast
