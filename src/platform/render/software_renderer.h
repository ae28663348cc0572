#pragma once

#include "platform/render/font_library.h"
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
class SoftwareRenderer final : public MeshRenderer {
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

    // Looks for the font files in these folders instead (drops every cached font and line).
    void UseFontDirectories(std::vector<std::string> dirs);
    // Lines of text currently held as masks.
    size_t CachedTextLines() const { return m_text->Entries(); }

private:
    struct MaskLine {
        std::vector<uint8_t> coverage; // width * height bytes
        int width = 0;
        int height = 0;
        size_t bytes = 0;
    };
    struct MaskTraits {
        static bool Make(SoftwareRenderer& self, std::string_view text, int bucketSize, bool bold, MaskLine& out);
        static void Release(SoftwareRenderer& /*self*/, MaskLine& /*line*/) {}
    };
    struct Layer {
        LayerId id = 0;
        Raster raster;
        bool filled = false; // holds a drawing
        bool opaque = false;
    };

    SoftwareRenderer(int width, int height);
    // The frame's clear waits for the first draw: a frame that starts with an opaque layer
    // over all of it never needs it.
    void ClearIfPending();
    Raster& Target();
    // The clip in pixels: the one asked for, inside the frame and the area of a layer update.
    void RefreshClip();
    Layer* FindLayer(LayerId id);

    Raster m_frame;
    Color m_clearColor;
    bool m_clearPending = false;
    Layer* m_drawingLayer = nullptr;
    std::vector<std::unique_ptr<Layer>> m_layers;
    LayerId m_nextLayer = 0;
    BlendMode m_blend = BlendMode::Normal;
    std::optional<ScreenRect> m_clip;
    PixelRect m_updateArea; // of the layer being updated; the whole frame otherwise
    PixelRect m_clipPixels;

    std::unique_ptr<FontLibrary> m_fonts;
    std::unique_ptr<TextLineCache<MaskLine, SoftwareRenderer, MaskTraits>> m_text;
    TextBlock m_block;
};

} // namespace kast
