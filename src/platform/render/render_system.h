#pragma once

#include <cstdint>
#include <vector>

#include "platform/core/world.h"
#include "platform/render/layer_cache.h"

namespace kast {

class Renderer;
class RendererComponent;
class Camera;

// Keeps the world's renderers: decides visibility every frame (geometry against the main
// camera's view, so it works with no window) and draws them sorted. What stays the same from
// frame to frame (the background and its glow, the walls, pins at rest) is drawn once into a
// cached backdrop that starts the frame; only what moves is drawn each frame.
class RenderSystem : public WorldSystem {
public:
    static RenderSystem& Of(World& world);

    void LateFrame() override;
    // Draws every enabled renderer through the main camera, back to front.
    void Render(Renderer& renderer) override;

    void Add(RendererComponent& r);
    // Leaves a hole, closed by the next frame's visibility pass, so that matter turning to stone
    // by the hundred does not shift thousands of renderers for each.
    void Remove(RendererComponent& r);
    // Every renderer listed now, in the order they came.
    const std::vector<RendererComponent*>& renderers() {
        CloseHoles();
        return m_renderers;
    }
    // How the backdrop has been drawn so far (tests).
    const LayerCache& backdrop() const { return m_backdrop; }

private:
    void CloseHoles();

    std::vector<RendererComponent*> m_renderers; // in the order they came, with holes
    size_t m_holes = 0;
    struct DrawKey {
        int layer;
        int order;
        uint64_t sequence; // creation order breaks ties, so the draw order is stable
        RendererComponent* renderer;
    };
    std::vector<DrawKey> m_sorted;
    std::vector<LayerCache::Item> m_items;
    LayerCache m_backdrop{2}; // the backdrop, and one picture over what moves in front of it
    uint64_t m_nextSequence = 0;
};

} // namespace kast
