#pragma once

#include <cstdint>
#include <vector>

#include "platform/core/world.h"

namespace kast {

class Renderer;
class RendererComponent;
class Camera;

// Keeps the world's renderers: decides visibility every frame (geometry against the main
// camera's view, so it works with no window) and draws them sorted.
class RenderSystem : public WorldSystem {
public:
    static RenderSystem& Of(World& world);

    void LateFrame() override;
    // Draws every enabled renderer through the main camera, back to front.
    void Render(Renderer& renderer) override;

    void Add(RendererComponent& r);
    void Remove(RendererComponent& r);
    const std::vector<RendererComponent*>& renderers() const { return m_renderers; }

private:
    std::vector<RendererComponent*> m_renderers;
    struct DrawKey {
        int layer;
        int order;
        uint64_t sequence; // creation order breaks ties, so the draw order is stable
        RendererComponent* renderer;
    };
    std::vector<DrawKey> m_sorted;
    uint64_t m_nextSequence = 0;
};

} // namespace kast
