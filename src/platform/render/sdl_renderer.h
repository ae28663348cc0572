#pragma once

#include "platform/render/font_library.h"
#include "platform/render/frame_record.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/text_block.h"
#include "platform/render/text_texture_cache.h"

#include <memory>
#include <string>
#include <vector>

struct SDL_Renderer;
struct SDL_Texture;
struct SDL_Vertex;

namespace kast {

// What the SDL backends share: shapes as triangles through SDL_RenderGeometry and text through
// SDL_ttf, on the SDL_Renderer a backend made. Backends own where the pixels go (a window, a
// surface) and hook into the start and end of a frame.
//
// Layers are target textures, laid over the frame with premultiplied blending where the renderer
// has it (translucent layers need it; opaque ones are plain copies). A frame's clear and its layer
// copies wait until something else is drawn: a frame made of nothing but the same layers as the
// last one shown is not drawn or shown again, so a still screen costs almost nothing.
class SdlRenderer : public MeshRenderer {
public:
    ~SdlRenderer() override;
    SdlRenderer(const SdlRenderer&) = delete;
    SdlRenderer& operator=(const SdlRenderer&) = delete;

    int Width() const override { return m_width; }
    int Height() const override { return m_height; }
    std::string Name() const override;

    void BeginFrame(Color clear) override;
    void EndFrame() override;

    void FillTriangles(std::span<const ColorVertex> vertices, std::span<const int> indices) override;

    void DrawText(std::string_view utf8, float x, float y, float pixelSize, Color color,
                  HAlign hAlign = HAlign::Left, VAlign vAlign = VAlign::Top, bool bold = false) override;
    TextSize MeasureText(std::string_view utf8, float pixelSize, bool bold = false) override;
    // One copy of an outline texture kept per line and width.
    void DrawTextOutline(std::string_view utf8, float x, float y, float pixelSize, Color color, float width,
                         HAlign hAlign = HAlign::Left, VAlign vAlign = VAlign::Top, bool bold = false) override;

    void SetClip(const ScreenRect& rect) override;
    void ClearClip() override;
    std::optional<ScreenRect> Clip() const override { return m_clip; }

    void SetBlendMode(BlendMode mode) override;
    BlendMode GetBlendMode() const override { return m_blend; }

    PixelBuffer ReadPixels() override;
    bool SavePng(const std::string& path) override;

    LayerId CreateLayer() override;
    void DestroyLayer(LayerId layer) override;
    bool BeginLayer(LayerId layer, std::optional<Color> base,
                    std::optional<ScreenRect> update = std::nullopt) override;
    void EndLayer() override;
    bool DrawLayer(LayerId layer, const ScreenRect& area) override;

    // Frames shown since the renderer was made, and frames left unshown because they were the same.
    int ShownFrames() const { return m_record.shown(); }
    int SkippedFrames() const { return m_record.skipped(); }

    // Looks for the font files in these folders instead (drops every cached font and line).
    void UseFontDirectories(std::vector<std::string> dirs);
    // Lines of text currently held as textures.
    size_t CachedTextLines() const { return m_text ? m_text->Entries() : 0; }

protected:
    SdlRenderer();

    // Takes ownership of `renderer`; false (after logging) if it is null.
    bool Attach(SDL_Renderer* renderer);
    // Destroys cached textures and the SDL renderer. A backend calls this in its destructor
    // before it frees the window or surface the renderer draws to.
    void DestroyRenderer();
    SDL_Renderer* Sdl() const { return m_renderer; }
    void SetSize(int width, int height);
    // Drops cached text textures and the layers' pixels, for when the device lost them.
    void DropTextures();
    // Sends the frame's waiting clear and layer copies.
    void Flush();
    // The next frame is shown even if it is the same (the window was uncovered or resized).
    void ShowNextFrame() { m_record.ShowNext(); }
    // Reads the current render target, as the frame stands.
    PixelBuffer ReadTarget();
    // Logs an SDL failure; after a few, further ones in this renderer stay quiet.
    void ReportSdlError(const char* what);

    // Runs at the start of BeginFrame, before the clear: pick the target, follow resizes.
    virtual void PrepareFrame() {}
    // Runs at the end of EndFrame: show the frame.
    virtual void FinishFrame() {}
    // The texture a frame is drawn into; nullptr draws straight to the window.
    virtual SDL_Texture* FrameTarget() const { return nullptr; }

private:
    // Sends the converted vertices a triangle at a time.
    void SubmitOneByOne(int vertexCount, const int* indices, int indexCount);
    // True when the clip leaves nothing to draw into.
    bool ClippedAway() const { return m_clipEmpty; }
    // The lines of a text, or of its outline when `outline` is more than 0 pixels.
    void DrawLines(std::string_view utf8, float x, float y, float pixelSize, Color color, float outline,
                   HAlign hAlign, VAlign vAlign, bool bold);
    // Sets SDL's clip: the one asked for, inside the area of a layer being updated.
    void ApplyClip();
    // Before a draw of its own lands on the frame: the waiting clear and layer copies go first.
    void DrawingOnFrame();
    void CopyLayer(SDL_Texture* texture, bool opaque, const ScreenRect& area);

    struct Layer {
        LayerId id = 0;
        SDL_Texture* texture = nullptr;
        int width = 0;
        int height = 0;
        bool filled = false;
        bool opaque = false;
        uint64_t version = 0; // raised each time it is drawn into
    };
    struct LayerCopy {
        LayerId id = 0;
        ScreenRect area;
    };
    Layer* FindLayer(LayerId id);
    SDL_Renderer* m_renderer = nullptr;
    int m_width = 0;
    int m_height = 0;
    BlendMode m_blend = BlendMode::Normal;
    std::optional<ScreenRect> m_clip;
    bool m_clipEmpty = false;
    bool m_software = false; // SDL's own rasteriser, with its quirks
    int m_reportedErrors = 0;

    std::vector<std::unique_ptr<Layer>> m_layers;
    LayerId m_nextLayer = 0;
    Layer* m_drawingLayer = nullptr;
    std::optional<ScreenRect> m_updateArea; // of the layer update in progress
    int m_premultiplied = -1;               // the renderer blends premultiplied pictures: 1, 0, unknown -1
    // This frame as it goes: the clear and the layer copies not yet sent, and what it is made of.
    Color m_clearColor;
    bool m_clearPending = false;
    std::vector<LayerCopy> m_pendingCopies;
    FrameRecord m_record;

    std::vector<SDL_Vertex> m_sdlVertices;
    TextBlock m_block;
    std::unique_ptr<FontLibrary> m_fonts;
    std::unique_ptr<TextTextureCache> m_text;
};

} // namespace kast
