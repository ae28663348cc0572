#pragma once

#include "platform/render/font_library.h"
#include "platform/render/frame_record.h"
#include "platform/render/kept_frame.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/raster.h"
#include "platform/render/renderer.h"
#include "platform/render/text_block.h"
#include "platform/render/text_line_cache.h"

#include <memory>
#include <string>
#include <vector>

namespace kast {

// Draws into memory with the game's own rasteriser: screenshots, the level tool's pictures and
// benchmarks, with no display and no video subsystem. SDL's software renderer costs tens of
// nanoseconds a pixel on blended, shaded triangles (and takes additive ones one call each); this one
// fills spans of a triangle with colour steps in fixed point and blends four channels at once, a
// few nanoseconds a pixel, so a frame costs a few copies of the screen. Layers are rasters of the
// frame's size; the pixels are premultiplied (see Raster), so a translucent layer composites exactly.
// Text comes from SDL_ttf as alpha masks, kept per line.
//
// The frame is kept from one to the next and drawn only where it changed (see KeptFrame).
class SoftwareRenderer : public MeshRenderer {
public:
    // nullptr, after logging why, when the size is not positive.
    static std::unique_ptr<SoftwareRenderer> Create(int width, int height);

    int Width() const override { return m_frame.Width(); }
    int Height() const override { return m_frame.Height(); }
    std::string Name() const override { return "software"; }

    void BeginFrame(Color clear) override;
    void EndFrame() override;

    void FillTriangles(std::span<const ColorVertex> vertices, std::span<const int> indices) override;

    void DrawText(std::string_view utf8, float x, float y, float pixelSize, Color color,
                  HAlign hAlign = HAlign::Left, VAlign vAlign = VAlign::Top, bool bold = false) override;
    TextSize MeasureText(std::string_view utf8, float pixelSize, bool bold = false) override;
    // One pass of the line's outline coverage, kept per line and width like the line itself.
    void DrawTextOutline(std::string_view utf8, float x, float y, float pixelSize, Color color, float width,
                         HAlign hAlign = HAlign::Left, VAlign vAlign = VAlign::Top,
                         bool bold = false) override;

    void SetClip(const ScreenRect& rect) override;
    void ClearClip() override;
    std::optional<ScreenRect> Clip() const override { return m_clip; }

    void SetBlendMode(BlendMode mode) override { m_blend = mode; }
    BlendMode GetBlendMode() const override { return m_blend; }

    PixelBuffer ReadPixels() override;
    bool SavePng(const std::string& path) override;

    LayerId CreateLayer() override;
    void DestroyLayer(LayerId layer) override;
    bool BeginLayer(LayerId layer, std::optional<Color> base,
                    std::optional<ScreenRect> update = std::nullopt) override;
    void EndLayer() override;
    bool DrawLayer(LayerId layer, const ScreenRect& area) override;

    // Frames it showed, and those it did not because they were the same (a window's; offscreen,
    // every frame counts as shown).
    int ShownFrames() const { return m_record.shown(); }
    int SkippedFrames() const { return m_record.skipped(); }
    // Pixels of the frame drawn again since the renderer was made: a frame is drawn only where it
    // differs from the last, for tests.
    int64_t RedrawnPixels() const { return m_kept.redrawn(); }

    // Looks for the font files in these folders instead (drops every cached font and line).
    void UseFontDirectories(std::vector<std::string> dirs);
    // Lines of text currently held as masks.
    size_t CachedTextLines() const { return m_text->Entries(); }

protected:
    SoftwareRenderer(int width, int height);
    // Follows a new size; the frame starts over, the layers are drawn again.
    void Resize(int width, int height);
    const Raster& frame() const { return m_frame; }
    FrameRecord& record() { return m_record; }

private:
    struct MaskLine {
        std::vector<uint8_t> coverage; // width * height bytes
        int width = 0;
        int height = 0;
        int border = 0; // an outline's clear margin about the line, in texels
        size_t bytes = 0;
    };
    // Variant 0 is the line; another, its outline (TextBlock::OutlineVariant), made from it.
    struct MaskTraits {
        static bool Make(SoftwareRenderer& self, std::string_view text, int bucketSize, bool bold,
                         int variant, MaskLine& out);
        static void Release(SoftwareRenderer& /*self*/, MaskLine& /*line*/) {}
    };
    using MaskCache = TextLineCache<MaskLine, SoftwareRenderer, MaskTraits>;
    struct Layer {
        LayerId id = 0;
        Raster raster;
        bool filled = false; // holds a drawing
        bool opaque = false;
        uint64_t version = 0; // raised each time it is drawn into
        // The latest drawings into it: the version each made and the area it drew afresh.
        struct Change {
            uint64_t version = 0;
            PixelRect area;
        };
        std::vector<Change> changes;
    };

    // The frame's text and layers, for the kept frame's commands.
    class Painter : public KeptFrame::Painter {
    public:
        explicit Painter(SoftwareRenderer& owner) : m_owner(owner) {}
        bool MarkLayerChanges(uint32_t layer, uint64_t since, uint64_t version, const PixelRect& bounds,
                              FrameDamage& damage) const override;
        bool LayerOpaque(uint32_t layer) const override;
        void Paint(const KeptFrame::Command& c, std::string_view line, Raster& frame,
                   std::span<const PixelRect> clips) override;

    private:
        SoftwareRenderer& m_owner;
    };

    // The frame's clear waits for the first draw: a frame that starts with an opaque layer
    // over all of it never needs it.
    void ClearIfPending();
    // Commands are being recorded: a frame has begun and is not drawn yet, and no layer is open.
    bool Recording() const;
    // Draws the frame's commands where they changed it; after it, until the next frame begins,
    // anything drawn goes straight onto the frame.
    void Flush();
    // A line of text's mask at `dst`, recorded or drawn at once.
    void DrawLine(const MaskLine& line, std::string_view text, bool bold, int variant, const ScreenRect& dst,
                  Color color);
    Raster& Target();
    // The clip in pixels: the one asked for, inside the frame and the area of a layer update.
    void RefreshClip();
    Layer* FindLayer(LayerId id) const;

    Raster m_frame;
    FrameRecord m_record;
    Color m_clearColor;
    bool m_clearPending = false;
    Layer* m_drawingLayer = nullptr;
    std::vector<std::unique_ptr<Layer>> m_layers;
    LayerId m_nextLayer = 0;
    BlendMode m_blend = BlendMode::Normal;
    std::optional<ScreenRect> m_clip;
    PixelRect m_updateArea; // of the layer being updated; the whole frame otherwise
    PixelRect m_clipPixels;

    KeptFrame m_kept;
    Painter m_painter{*this};

    std::unique_ptr<FontLibrary> m_fonts;
    std::unique_ptr<MaskCache> m_text;
    std::unique_ptr<MaskCache> m_outlines;
    TextBlock m_block;
};

} // namespace kast
