#pragma once

#include "platform/render/renderer_component.h"
#include "platform/render/shape_mesh.h"

#include <array>
#include <cstdint>
#include <vector>

namespace kast {

// The look of one matter particle. Particles of the same look are drawn together, in layered
// passes over all of them, so that neighbours run into one body: a pool of water with a sheen,
// lava with a bright core and a glow, a rocky crust with flecks, a translucent green cloud. The
// first particle of a look that the frame reaches draws the whole look in a few triangle batches;
// the others then draw nothing.
class MatterBlob : public RendererComponent {
public:
    enum class Look { Water, Lava, Gas, Stone, Ember, Bubble };
    static constexpr std::array<const char*, 6> kLookNames = {"water", "lava", "gas", "stone", "ember", "bubble"};

    Look look = Look::Water;
    float radius = 0.09f; // local units: the particle's own size; the look reaches beyond it
    Color color = Color::Hex(0x3DA5F4);     // the body
    Color coreColor = Color::Hex(0xBFE6FF, 0.35f); // sheen, bright core or light flecks
    Color edgeColor = Color::Hex(0xFF5A1F, 0.0f);  // lava's glow, stone's outline and dark flecks

    // How many particles of this look (and sorting) are drawn together now.
    int BatchSize() const;

    Bounds WorldBounds() const override;
    // The look's reach: lava's glow goes well past the particle.
    Bounds DrawBounds() const override;
    void Draw(Renderer& renderer, const Camera& camera) override;
    void Describe(Fields& f) override;
    void OnEnable() override;
    void OnDisable() override;

private:
    struct Batch;
    static Batch& BatchFor(Look look, int layerOrder, int orderInLayer);
    static void DrawBatch(Batch& batch, Renderer& renderer, const Camera& camera);

    float WorldRadius() const;

    Batch* m_batch = nullptr;
    size_t m_slot = 0;
    std::array<float, 7> m_rock{}; // the stone outline's radii, varied per particle
};

} // namespace kast
