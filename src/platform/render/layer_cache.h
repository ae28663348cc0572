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
// whose drawing has not changed come from a few pictures kept on the renderer, layers, and only
// the rest are drawn each frame: the background, its glow, the walls and the pins at rest of a
// level, the labels and buttons of a still menu.
//
// An item that can say what it draws (its key: the same key, the same pixels) and drew the same
// last frame goes into a picture; so does one that changed after drawing the same for a while (a
// label showing a new number), mending its picture at once. The first picture is laid at the
// start of the run: an item goes into it unless it overlaps an earlier item drawn outside it (an
// item moved below every drawn item it does not touch looks the same). The others are laid where
// their first item stands, and take the still items that follow without overlapping anything drawn
// in between; so a glow that pulses under a menu's title leaves the title in a picture of its own
// above it.
//
// When a few of a picture's items change (a pin starts to move and leaves it, a label shows a new
// number), the picture is mended: only the areas of the items that came, went or changed are drawn
// again, with every item of the picture that touches them. A bigger change draws the picture
// afresh once its new set has held for two frames running; while things change all over every
// frame (a camera zooming in), everything is drawn directly: what the frame costs anyway.
class LayerCache {
public:
    struct Item {
        uint64_t id = 0;    // the same item has the same id from frame to frame
        bool still = false; // `key` stands for everything the item draws
        uint64_t key = 0;
        ScreenRect bounds; // pixels the item may touch; empty when it draws nothing
    };
    // How a frame was drawn: nothing from a picture, or at least one picture drawn afresh, or
    // mended, or every picture served as it was.
    enum class Outcome { Direct, Rebuilt, Mended, Served };

    // At most `pictures` layers on the renderer (each the size of the frame).
    explicit LayerCache(size_t pictures = 3) : m_pictures(pictures > 0 ? pictures : 1) {}
    ~LayerCache();
    LayerCache(const LayerCache&) = delete;
    LayerCache& operator=(const LayerCache&) = delete;

    // Draws the frame's items on `renderer` in their order, calling `draw(i)` for each item that
    // is drawn now (into a picture while it is drawn or mended, onto the frame otherwise). `base`
    // is the opaque colour the first picture starts from when the run starts the frame (the
    // frame's clear), or none for a run laid over what is already drawn. The pictures live on the
    // first renderer that keeps layers, for as long as it exists; on any other (one with no
    // layers, a capture at another size) everything is drawn directly.
    Outcome Draw(Renderer& renderer, std::span<const Item> items, std::optional<Color> base,
                 const std::function<void(size_t)>& draw);
    // True when `renderer` keeps layers and is the one the pictures live on, so that recording a
    // run for this cache is worth it.
    bool Supports(Renderer& renderer);
    // Forgets the pictures; the next frames draw directly until the items settle again.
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
    struct Picture {
        Renderer::LayerId layer = 0;
        bool holds = false; // the layer holds the picture of `held`
        uint64_t heldKey = 0;
        std::vector<Member> held;
        std::vector<ScreenRect> areas; // where it holds something, apart from each other
        float size = 0.0f;             // their total area
        bool hasLastKey = false;
        uint64_t lastKey = 0;
        // This frame:
        uint64_t key = 0;
        size_t start = 0;  // the item it is laid before
        bool used = false; // has items this frame
        bool laid = false; // is laid this frame (else its items are drawn directly)
    };

    // Sorts this frame's items into pictures (m_group) and gives each picture its key.
    void Plan(std::span<const Item> items, std::optional<Color> base, const Renderer& renderer);
    // Brings picture `g` up to this frame's items; false when it must be drawn directly.
    bool Update(size_t g, Renderer& renderer, std::span<const Item> items, std::optional<Color> base,
                const std::function<void(size_t)>& draw, Outcome& outcome);
    // The areas in which picture `g` differs from this frame's items; false when mending would
    // not pay (or cannot be done: the order of its items changed).
    bool FindChanges(size_t g, std::span<const Item> items, std::vector<ScreenRect>& areas) const;
    void Hold(size_t g, std::span<const Item> items, std::optional<Color> base, const Renderer& renderer);
    // Lays picture `g` over the frame, area by area; false when the renderer lost it.
    bool Lay(size_t g, Renderer& renderer) const;
    void Release();

    std::vector<Picture> m_pictures;
    std::vector<int> m_group; // per item of this frame: its picture, or -1 when drawn directly
    struct Seen {
        uint64_t key = 0;
        int frames = 0; // frames in a row it has drawn the same
        bool stirring = false; // changed lately after a short while of the same
    };
    std::unordered_map<uint64_t, Seen> m_seen;            // this frame's still items, by id
    std::unordered_map<uint64_t, Seen> m_lastSeen;        // and last frame's
    std::unordered_map<uint64_t, ScreenRect> m_reach;     // what each stirring item covered lately
    std::unordered_map<uint64_t, ScreenRect> m_lastReach; // as of last frame
    uint64_t m_rendererSerial = 0;                        // the renderer the layers live on
    bool m_layered = false;                               // that renderer keeps layers
    int m_served = 0;
    int m_rebuilt = 0;
    int m_mended = 0;
    int m_direct = 0;
};

} // namespace kast
