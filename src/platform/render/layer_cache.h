#pragma once

#include "platform/render/renderer.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <unordered_map>
#include <vector>

namespace kast {

// Draws an ordered run of items (the world's renderers, the widgets of the UI) so that the ones
// whose drawing has not changed come from one picture kept on the renderer, a layer, and only the
// rest are drawn each frame: the background, its glow, the walls and the pins at rest of a level,
// the labels and buttons of a still menu.
//
// An item that can say what it draws (its key: the same key, the same pixels) and drew the same
// last frame goes into the picture, unless it overlaps an earlier item drawn outside it: an item
// moved below every drawn item it does not touch looks the same. When a few of the picture's items
// change (a pin starts to move and leaves it, a label shows a new number), the picture is mended:
// only the areas of the items that came, went or changed are drawn again, with every item of the
// picture that touches them. A bigger change draws the picture afresh once the new set has held
// for two frames running; while things change all over every frame (a camera zooming in),
// everything is drawn directly: what the frame costs anyway.
class LayerCache {
public:
    struct Item {
        uint64_t id = 0;    // the same item has the same id from frame to frame
        bool still = false; // `key` stands for everything the item draws
        uint64_t key = 0;
        ScreenRect bounds;  // pixels the item may touch; empty when it draws nothing
    };
    // How a frame was drawn.
    enum class Outcome { Direct, Rebuilt, Mended, Served };

    LayerCache() = default;
    ~LayerCache();
    LayerCache(const LayerCache&) = delete;
    LayerCache& operator=(const LayerCache&) = delete;

    // Draws the frame's items on `renderer` in their order, calling `draw(i)` for each item that
    // is drawn now (into the picture while it is drawn or mended, onto the frame otherwise). `base`
    // is the opaque colour the picture starts from when the run starts the frame (the frame's
    // clear), or none for a run laid over what is already drawn. The picture lives on the first
    // renderer that keeps layers, for as long as it exists; on any other (one with no layers, a
    // capture at another size) everything is drawn directly.
    Outcome Draw(Renderer& renderer, std::span<const Item> items, std::optional<Color> base,
                 const std::function<void(size_t)>& draw);
    // True when `renderer` keeps layers and is the one the picture lives on, so that recording a
    // run for this cache is worth it.
    bool Supports(Renderer& renderer);
    // Forgets the picture; the next frames draw directly until the items settle again.
    void Reset();

    // Frames of each outcome since the cache was made, for tests.
    int served() const { return m_served; }
    int rebuilt() const { return m_rebuilt; }
    int mended() const { return m_mended; }
    int direct() const { return m_direct; }

private:
    struct Member {
        uint64_t id = 0;
        uint64_t key = 0;
        ScreenRect bounds;
    };

    // Marks the items that can go into the picture and returns the key of that set.
    uint64_t Plan(std::span<const Item> items, std::optional<Color> base, const Renderer& renderer);
    // The areas in which the picture of m_held differs from one of this frame's members; false
    // when mending would not pay (or cannot be done: the order of the items changed).
    bool FindChanges(std::span<const Item> items, std::vector<ScreenRect>& areas) const;
    void Hold(std::span<const Item> items, uint64_t key, std::optional<Color> base, const Renderer& renderer);
    // Lays the picture over the frame, area by area; false when the renderer lost it.
    bool Lay(Renderer& renderer) const;
    void Release();

    std::vector<uint8_t> m_member;   // per item of this frame: goes into the picture
    std::vector<ScreenRect> m_below; // bounds of the items drawn outside it so far
    std::unordered_map<uint64_t, uint64_t> m_keys;     // this frame's key of each still item, by id
    std::unordered_map<uint64_t, uint64_t> m_lastKeys; // and last frame's
    uint64_t m_rendererSerial = 0;   // the renderer the layer lives on
    Renderer::LayerId m_layer = 0;
    bool m_holds = false;            // the layer holds the picture of m_held
    uint64_t m_heldKey = 0;
    std::vector<Member> m_held;
    std::vector<ScreenRect> m_heldAreas; // where the picture holds something, apart from each other
    float m_heldSize = 0.0f;             // their total area
    bool m_hasLastKey = false;
    uint64_t m_lastKey = 0;
    int m_served = 0;
    int m_rebuilt = 0;
    int m_mended = 0;
    int m_direct = 0;
};

} // namespace kast
