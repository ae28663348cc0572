#pragma once

#include "platform/render/font_library.h"
#include "platform/render/renderer.h"
#include "platform/render/shape_mesh.h"
#include "platform/render/text_block.h"
#include "platform/render/text_texture_cache.h"

#include <memory>
#include <string>
#include <vector>

struct SDL_Renderer;
struct SDL_Vertex;

namespace kast {

// What the SDL backends share: shapes as triangles through SDL_RenderGeometry and text through
// SDL_ttf, on the SDL_Renderer a backend made. Backends own where the pixels go (a window, a
// surface) and hook into the start and end of a frame.
class SdlRenderer : public Renderer {
public:
    ~SdlRenderer() override;
    SdlRenderer(const SdlRenderer&) = delete;
    SdlRenderer& operator=(const SdlRenderer&) = delete;

    int Width() const override { return m_width; }
    int Height() const override { return m_height; }
    std::string Name() const override;

    void BeginFrame(Color clear) override;
    void EndFrame() override;

    void FillPolygon(std::span<const Vec2> points, Color color) override;
    void FillCircle(Vec2 center, float radius, Color color, int segments = 0) override;
    void FillSoftCircle(Vec2 center, float radius, Color innerColor, Color outerColor) override;
    void FillRect(float x, float y, float w, float h, Color color) override;
    void FillRoundedRect(float x, float y, float w, float h, float radius, Color color) override;
    void LineStrip(std::span<const Vec2> points, float width, Color color, bool closed = false) override;
    void FillTriangles(std::span<const ColorVertex> vertices, std::span<const int> indices) override;

    void DrawText(std::string_view utf8, float x, float y, float pixelSize, Color color,
                  HAlign hAlign = HAlign::Left, VAlign vAlign = VAlign::Top, bool bold = false) override;
    TextSize MeasureText(std::string_view utf8, float pixelSize, bool bold = false) override;

    void SetClip(const ScreenRect& rect) override;
    void ClearClip() override;
    std::optional<ScreenRect> Clip() const override { return m_clip; }

    void SetBlendMode(BlendMode mode) override;
    BlendMode GetBlendMode() const override { return m_blend; }

    PixelBuffer ReadPixels() override;
    bool SavePng(const std::string& path) override;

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
    // Drops cached text textures, for when the device lost them.
    void DropTextures();
    // Reads the current render target, as the frame stands.
    PixelBuffer ReadTarget();
    // Logs an SDL failure; after a few, further ones in this renderer stay quiet.
    void ReportSdlError(const char* what);

    // Runs at the start of BeginFrame, before the clear: pick the target, follow resizes.
    virtual void PrepareFrame() {}
    // Runs at the end of EndFrame: show the frame.
    virtual void FinishFrame() {}

private:
    void Submit(const ShapeMesh& mesh);
    void Submit(std::span<const ColorVertex> vertices, std::span<const int> indices);
    // Sends the converted vertices a triangle at a time.
    void SubmitOneByOne(int vertexCount, const int* indices, int indexCount);
    // True when the clip leaves nothing to draw into.
    bool ClippedAway() const { return m_clipEmpty; }

    SDL_Renderer* m_renderer = nullptr;
    int m_width = 0;
    int m_height = 0;
    BlendMode m_blend = BlendMode::Normal;
    std::optional<ScreenRect> m_clip;
    bool m_clipEmpty = false;
    bool m_software = false; // SDL's own rasteriser, with its quirks
    int m_reportedErrors = 0;

    ShapeMesh m_mesh;
    std::vector<SDL_Vertex> m_sdlVertices;
    TextBlock m_block;
    std::unique_ptr<FontLibrary> m_fonts;
    std::unique_ptr<TextTextureCache> m_text;
};

} // namespace kast
