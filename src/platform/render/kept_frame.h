#pragma once

#include "platform/render/frame_damage.h"
#include "platform/render/raster.h"
#include "platform/render/renderer.h"

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace kast {

class DrawHash;

// A frame kept from one to the next and drawn again only where it changed. What is drawn on it is
// recorded as commands (a batch of triangles, a line of text, a layer laid) with a digest each;
// when the frame ends, its commands are paired in order with last frame's, and only the tiles
// that the unpaired ones touch (see FrameDamage) are cleared and drawn again, every command
// clipped to them. A menu whose hero breathes and whose button pulses costs the hero and the
// button.
//
// Triangles it draws itself; a line of text and a layer come from the renderer that owns the
// fonts and the layers, through a Painter.
class KeptFrame {
public:
    // One thing drawn on the frame, as recorded to be drawn when the frame ends.
    struct Command {
        enum class Kind { Triangles, Mask, Layer };
        Kind kind = Kind::Triangles;
        uint64_t hash = 0; // the same command, the same pixels
        PixelRect bounds;  // what it may touch, inside `clip`
        PixelRect clip;
        BlendMode blend = BlendMode::Normal;
        size_t first = 0; // Triangles: its corners, three a triangle; Mask: its line in `Line`
        size_t count = 0;
        int bucket = 0; // Mask: the line's font bucket, weight and variant, and where it goes
        bool bold = false;
        int variant = 0;
        ScreenRect dst;
        Color color;
        uint32_t layer = 0; // Layer: which, and as drawn how many times
        uint64_t version = 0;
    };

    // What the frame's text and layer commands stand for.
    class Painter {
    public:
        virtual ~Painter() = default;
        // Adds to `damage` where `layer` was drawn into after `since` up to `version`, inside
        // `bounds`; false when that is not known (then all of `bounds` counts as changed).
        virtual bool MarkLayerChanges(uint32_t layer, uint64_t since, uint64_t version, const PixelRect& bounds,
                                      FrameDamage& damage) const = 0;
        // True when the layer covers all it is laid over.
        virtual bool LayerOpaque(uint32_t layer) const = 0;
        // Draws a Mask or Layer command inside each of `clips`.
        virtual void Paint(const Command& c, std::string_view line, Raster& frame,
                           std::span<const PixelRect> clips) = 0;
    };

    // A frame starts, over `clear`.
    void Begin(Color clear);
    // Commands are being taken: a frame has begun and is not drawn yet.
    bool recording() const { return m_recording; }
    // The frame was drawn on outside the commands (or lost): the next one is drawn whole.
    void Forget() { m_hasLast = false; }

    // Where a batch of triangles puts its corners, three a triangle, before AddTriangles.
    std::vector<Raster::Vertex>& corners() { return m_now.corners; }
    // Records the triangles whose corners were added to `corners()` from `first` on.
    void AddTriangles(size_t first, BlendMode blend, const PixelRect& clip);
    // Records a line of text (its mask drawn by the painter) and a layer laid, as `c` says; `hash`
    // has taken what the command itself does not show (the text, the layer).
    void AddMask(Command c, std::string_view line, DrawHash& hash);
    void AddLayer(Command c, DrawHash& hash);
    // True when this frame's commands lay `layer` already.
    bool Lays(uint32_t layer) const;

    // Draws this frame's commands onto `frame` where they changed it; after it, until the next
    // frame begins, nothing is recorded.
    void Flush(Raster& frame, Painter& painter);

    // Pixels drawn again since the frame was made.
    int64_t redrawn() const { return m_redrawn; }

private:
    struct Commands {
        std::vector<Command> commands;
        std::vector<Raster::Vertex> corners;
        std::vector<std::string> lines;
        Color clear;
        void Clear();
    };

    void Record(Command c, DrawHash& hash);
    void FindDamage(const Painter& painter);
    void MarkDamage(const Commands& list, const Command& c);
    // Draws the command inside each of the areas it touches.
    void Execute(const Command& c, const std::vector<PixelRect>& areas, Raster& frame, Painter& painter);

    Commands m_now;  // this frame's
    Commands m_last; // what the frame was drawn from
    bool m_recording = false;
    bool m_hasLast = false; // the frame holds exactly what m_last draws
    FrameDamage m_damage;
    std::vector<PixelRect> m_clips; // scratch of Execute
    int64_t m_redrawn = 0;
};

} // namespace kast
