/*
 * Draws shapes, text and layers through one SDL_Renderer and works out when a frame need not be
 * drawn at all. BeginFrame only notes the clear colour, and DrawLayer queues its copies while
 * nothing else has touched the frame. The first shape or line of text goes through DrawingOnFrame,
 * which sends that queue and marks the frame as having drawing of its own. EndFrame then compares
 * the frame's record with the last one shown, and either drops the queue or sends it and calls the
 * backend's FinishFrame. Nothing is drawn until Attach has been given a renderer.
 */
#include "platform/render/sdl_renderer.h"

#include "platform/core/log.h"

#include <SDL.h>
#include <algorithm>
#include <cmath>

namespace kast {

namespace {
constexpr int kMaxReportedErrors = 8;

SDL_Color ToSdl(Color color) {
    Rgba8 c = Rgba8::From(color);
    return {c.r, c.g, c.b, c.a};
}

SDL_BlendMode ToSdl(BlendMode mode) {
    return mode == BlendMode::Additive ? SDL_BLENDMODE_ADD : SDL_BLENDMODE_BLEND;
}

// A picture whose colours are already multiplied by their alpha, laid over what is there: what a
// layer drawn from clear holds (SDL's blending into a target leaves it so).
SDL_BlendMode PremultipliedOver() {
    // Result = source + target * (1 - source alpha), for colour and alpha alike. Half-transparent
    // red is held as (0.5, 0, 0, 0.5); over solid blue it gives (0.5, 0, 0.5, 1).
    return SDL_ComposeCustomBlendMode(SDL_BLENDFACTOR_ONE, SDL_BLENDFACTOR_ONE_MINUS_SRC_ALPHA,
                                      SDL_BLENDOPERATION_ADD, SDL_BLENDFACTOR_ONE,
                                      SDL_BLENDFACTOR_ONE_MINUS_SRC_ALPHA, SDL_BLENDOPERATION_ADD);
}

// Rounds outward so that partly covered pixels are included: x = 1.2 with width 2.5 ends at 3.7,
// which becomes x0 = 1, x1 = 4 and a width of 3. A negative size comes out as 0.
SDL_Rect WholePixels(const ScreenRect& r) {
    const int x0 = static_cast<int>(std::floor(r.x));
    const int y0 = static_cast<int>(std::floor(r.y));
    const int x1 = static_cast<int>(std::ceil(r.x + r.width));
    const int y1 = static_cast<int>(std::ceil(r.y + r.height));
    return {x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0)};
}
} // namespace

SdlRenderer::SdlRenderer() = default;

SdlRenderer::~SdlRenderer() {
    DestroyRenderer();
}

bool SdlRenderer::Attach(SDL_Renderer* renderer) {
    if (renderer == nullptr) {
        return false;
    }
    m_renderer = renderer;
    int w = 0;
    int h = 0;
    SDL_GetRendererOutputSize(renderer, &w, &h);
    SetSize(w, h);
    SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_BLEND);
    SDL_RendererInfo info{};
    // SDL_GetRendererInfo returns 0 on success; if the query fails, the renderer is treated as not
    // being the software one. FillTriangles uses this to choose how additive meshes are sent.
    m_software = SDL_GetRendererInfo(renderer, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE) != 0;
    m_fonts = std::make_unique<FontLibrary>();
    m_text = std::make_unique<TextTextureCache>(renderer, *m_fonts);
    return true;
}

// Every pointer is reset or nulled on the way, so the call from the base destructor finds nothing
// left to do after a backend has already called this from its own.
void SdlRenderer::DestroyRenderer() {
    // Cached textures belong to the renderer and must go first.
    m_text.reset();
    // The text cache was built on a reference to this library, so the library goes second.
    m_fonts.reset();
    for (const auto& layer : m_layers) {
        if (layer->texture != nullptr) {
            SDL_DestroyTexture(layer->texture);
            layer->texture = nullptr;
        }
    }
    m_layers.clear();
    m_drawingLayer = nullptr;
    if (m_renderer != nullptr) {
        SDL_DestroyRenderer(m_renderer);
        m_renderer = nullptr;
    }
}

void SdlRenderer::SetSize(int width, int height) {
    m_width = std::max(0, width);
    m_height = std::max(0, height);
}

// The layers and their ids survive, only their pixels go. With `filled` off, DrawLayer and partial
// updates return false until BeginLayer has been called for the whole layer again.
void SdlRenderer::DropTextures() {
    if (m_text) {
        m_text->Clear();
    }
    for (const auto& layer : m_layers) {
        if (layer->texture != nullptr) {
            SDL_DestroyTexture(layer->texture);
        }
        layer->texture = nullptr;
        layer->filled = false;
    }
    m_record.ShowNext();
}

void SdlRenderer::UseFontDirectories(std::vector<std::string> dirs) {
    if (m_renderer == nullptr) {
        return;
    }
    // The old cache refers to the old library, so it must be gone before the library is replaced,
    // and a new cache is then built on the new one.
    m_text.reset();
    m_fonts = std::make_unique<FontLibrary>(std::move(dirs));
    m_text = std::make_unique<TextTextureCache>(m_renderer, *m_fonts);
}

void SdlRenderer::ReportSdlError(const char* what) {
    // The eighth error is still logged, with the note that no more will follow; from the ninth on
    // this returns here.
    if (m_reportedErrors >= kMaxReportedErrors) {
        return;
    }
    ++m_reportedErrors;
    log::Error("renderer: ", what, ": ", SDL_GetError(),
               m_reportedErrors == kMaxReportedErrors ? " (further renderer errors are not logged)" : "");
}

std::string SdlRenderer::Name() const {
    SDL_RendererInfo info{};
    if (m_renderer == nullptr || SDL_GetRendererInfo(m_renderer, &info) != 0 || info.name == nullptr) {
        return "sdl";
    }
    return info.name;
}

void SdlRenderer::BeginFrame(Color clear) {
    if (m_renderer == nullptr) {
        return;
    }
    m_drawingLayer = nullptr;
    m_updateArea.reset();
    // The backend may switch the target and change the size here, so the clip is applied and the
    // record begun only afterwards.
    PrepareFrame();
    ClearClip();
    SetBlendMode(BlendMode::Normal);
    // The clear waits: a frame that turns out the same as the last one shown is never drawn.
    m_clearColor = clear;
    m_clearPending = true;
    m_pendingCopies.clear();
    m_record.Begin(clear, Width(), Height());
}

void SdlRenderer::EndFrame() {
    if (m_renderer == nullptr) {
        return;
    }
    // A layer left open is closed first; otherwise the waiting clear and copies would land in its
    // texture instead of the frame.
    if (m_drawingLayer != nullptr) {
        EndLayer();
    }
    if (m_record.SameAsShown()) {
        // What is on the screen already is this frame.
        m_pendingCopies.clear();
        m_clearPending = false;
        return;
    }
    // A frame made only of layers still has its clear and copies waiting at this point.
    Flush();
    FinishFrame();
}

// Sends the clear first and then the copies in the order DrawLayer queued them, and puts the
// caller's clip back at the end. With nothing waiting it leaves SDL's state alone.
void SdlRenderer::Flush() {
    if (!m_clearPending && m_pendingCopies.empty()) {
        return;
    }
    // What waited was asked for with no clip; a clip set since must not cut it.
    SDL_RenderSetClipRect(m_renderer, nullptr);
    if (m_clearPending) {
        m_clearPending = false;
        SDL_Color c = ToSdl(m_clearColor);
        SDL_SetRenderDrawColor(m_renderer, c.r, c.g, c.b, c.a);
        if (SDL_RenderClear(m_renderer) != 0) {
            ReportSdlError("clearing the frame");
        }
    }
    for (const LayerCopy& copy : m_pendingCopies) {
        // Copies are kept by id and looked up only now, because the layer's texture may have been
        // dropped since the copy was queued; such a copy is left out.
        if (Layer* layer = FindLayer(copy.id); layer != nullptr && layer->texture != nullptr) {
            CopyLayer(layer->texture, layer->opaque, copy.area);
        }
    }
    m_pendingCopies.clear();
    ApplyClip();
}

// Drawing into a layer leaves the frame's queue and record alone; the layer's raised version is
// what tells the record that its picture changed. Once DrewOwn is noted, later DrawLayer calls
// copy at once, which keeps layers and shapes in the order they were asked for.
void SdlRenderer::DrawingOnFrame() {
    if (m_drawingLayer == nullptr) {
        Flush();
        m_record.DrewOwn();
    }
}

// Without indices, each three vertices in a row make a triangle. Leftovers are cut off because
// SDL_RenderGeometry refuses counts that are not multiples of three: 8 loose vertices draw as 6,
// and 7 indices as 6.
void SdlRenderer::FillTriangles(std::span<const ColorVertex> vertices, std::span<const int> indices) {
    if (m_renderer == nullptr || ClippedAway() || vertices.empty()) {
        return;
    }
    DrawingOnFrame();
    // SubmitOneByOne reads this converted array too, so it must be filled before either way of
    // drawing.
    m_sdlVertices.resize(vertices.size());
    for (size_t i = 0; i < vertices.size(); ++i) {
        SDL_Vertex& v = m_sdlVertices[i];
        v.position = {vertices[i].position.x, vertices[i].position.y};
        v.color = ToSdl(vertices[i].color);
        v.tex_coord = {0.0f, 0.0f};
    }
    int vertexCount = static_cast<int>(vertices.size());
    if (indices.empty()) {
        vertexCount -= vertexCount % 3;
        if (vertexCount == 0) {
            return;
        }
    }
    const int indexCount = static_cast<int>(indices.size() - indices.size() % 3);
    if (m_software && m_blend == BlendMode::Additive) {
        SubmitOneByOne(vertexCount, indices.empty() ? nullptr : indices.data(), indexCount);
        return;
    }
    if (SDL_RenderGeometry(m_renderer, nullptr, m_sdlVertices.data(), vertexCount,
                           indices.empty() ? nullptr : indices.data(), indexCount) != 0) {
        ReportSdlError("drawing triangles");
    }
}

void SdlRenderer::SubmitOneByOne(int vertexCount, const int* indices, int indexCount) {
    // SDL's software renderer turns a pair of same-coloured triangles that make an upright
    // rectangle into a rectangle fill, and that fill ignores additive blending. Single triangles
    // are never paired, so they keep the blend mode.
    if (indices != nullptr) {
        // Refuse the whole mesh, as SDL does, rather than draw part of it.
        for (int i = 0; i < indexCount; ++i) {
            if (indices[i] < 0 || indices[i] >= vertexCount) {
                // Setting SDL's error text here gives ReportSdlError a reason to log, as if SDL
                // had refused the mesh itself.
                SDL_SetError("index %d is outside the %d vertices", indices[i], vertexCount);
                ReportSdlError("drawing triangles");
                return;
            }
        }
    }
    const int triangles = indices != nullptr ? indexCount / 3 : vertexCount / 3;
    SDL_Vertex corners[3];
    for (int t = 0; t < triangles; ++t) {
        for (int k = 0; k < 3; ++k) {
            // For t = 2 and k = 1 this is entry 7: with indices, that entry names the vertex to
            // fetch; without them, it is the vertex itself.
            int index = indices != nullptr ? indices[t * 3 + k] : t * 3 + k;
            corners[k] = m_sdlVertices[static_cast<size_t>(index)];
        }
        if (SDL_RenderGeometry(m_renderer, nullptr, corners, 3, nullptr, 0) != 0) {
            ReportSdlError("drawing triangles");
            // Stopping at the first failure keeps one bad mesh from using up the limited number of
            // error messages.
            return;
        }
    }
}

TextSize SdlRenderer::MeasureText(std::string_view utf8, float pixelSize, bool bold) {
    // With no font library, before Attach or after DestroyRenderer, the result is a default
    // TextSize.
    return m_fonts ? m_block.Measure(*m_fonts, utf8, pixelSize, bold) : TextSize{};
}

void SdlRenderer::DrawText(std::string_view utf8, float x, float y, float pixelSize, Color color,
                           HAlign hAlign, VAlign vAlign, bool bold) {
    DrawLines(utf8, x, y, pixelSize, color, 0.0f, hAlign, vAlign, bold);
}

void SdlRenderer::DrawTextOutline(std::string_view utf8, float x, float y, float pixelSize, Color color,
                                  float width, HAlign hAlign, VAlign vAlign, bool bold) {
    // A width of 0 must stop here, since DrawLines takes 0 to mean the plain text and would paint
    // the letters themselves.
    if (width > 0.0f) {
        DrawLines(utf8, x, y, pixelSize, color, width, hAlign, vAlign, bold);
    }
}

void SdlRenderer::DrawLines(std::string_view utf8, float x, float y, float pixelSize, Color color, float outline,
                            HAlign hAlign, VAlign vAlign, bool bold) {
    // The test of m_text also covers m_fonts, as the two are made and dropped together. All checks
    // come before DrawingOnFrame, so text that cannot be drawn does not mark the frame as having
    // drawing of its own.
    if (m_renderer == nullptr || !m_text || ClippedAway() || color.a <= 0.0f ||
        !m_block.Place(*m_fonts, utf8, x, y, pixelSize, bold, hAlign, vAlign)) {
        return;
    }
    DrawingOnFrame();
    const int variant = outline > 0.0f ? TextBlock::OutlineVariant(outline, m_block.scale()) : 0;
    const SDL_Color tint = ToSdl(color);
    const std::vector<std::string_view>& lines = m_block.lines();
    for (size_t k = 0; k < lines.size(); ++k) {
        if (lines[k].empty()) {
            continue;
        }
        // Colour is not part of the lookup; the tint is applied to the texture below, so one
        // cached line serves text of different colours.
        const TextTextureCache::Line* line = m_text->Get(lines[k], m_block.bucket(), bold, variant);
        if (line == nullptr || line->texture == nullptr) {
            continue;
        }
        // The texture has a border of b pixels on each side. LineRect gets the size without it, so
        // an outline lines up with its plain text, and the rectangle is then widened by the scaled
        // border. A texture 106 wide with b = 3 is placed as 100; at scale 0.5 it then grows by
        // 1.5 on each side.
        const int b = line->border;
        ScreenRect r = m_block.LineRect(k, line->width - 2 * b, line->height - 2 * b);
        const float margin = static_cast<float>(b) * m_block.scale();
        const SDL_FRect dst{r.x - margin, r.y - margin, r.width + 2.0f * margin, r.height + 2.0f * margin};
        SDL_SetTextureColorMod(line->texture, tint.r, tint.g, tint.b);
        SDL_SetTextureAlphaMod(line->texture, tint.a);
        SDL_SetTextureBlendMode(line->texture, ToSdl(m_blend));
        if (SDL_RenderCopyF(m_renderer, line->texture, nullptr, &dst) != 0) {
            ReportSdlError("drawing text");
        }
    }
}

void SdlRenderer::SetClip(const ScreenRect& rect) {
    m_clip = rect;
    ApplyClip();
}

void SdlRenderer::ClearClip() {
    m_clip.reset();
    ApplyClip();
}

// Must run again after a change of target, m_clip or m_updateArea. A clip from x = 0 to 50 with an
// update area from 30 to 80 leaves 30 to 50. When nothing is left, SDL's clip stays as it was and
// m_clipEmpty makes FillTriangles and DrawLines return early.
void SdlRenderer::ApplyClip() {
    m_clipEmpty = false;
    if (m_renderer == nullptr) {
        return;
    }
    std::optional<ScreenRect> area = m_clip;
    if (m_updateArea) {
        area = area ? area->Intersect(*m_updateArea) : *m_updateArea;
    }
    if (!area) {
        SDL_RenderSetClipRect(m_renderer, nullptr);
        return;
    }
    // Rounding outward can turn an area of no width at x = 1.2 into one pixel, so emptiness is
    // tested on the unrounded area as well.
    const SDL_Rect r = WholePixels(*area);
    // SDL reads an empty clip as no clip at all; an empty one here means draw nothing.
    m_clipEmpty = area->Empty() || r.w <= 0 || r.h <= 0;
    if (!m_clipEmpty && SDL_RenderSetClipRect(m_renderer, &r) != 0) {
        ReportSdlError("setting the clip");
    }
}

// SDL takes the blend mode of untextured triangles from the renderer, but text textures carry
// their own, so DrawLines applies m_blend to each line itself.
void SdlRenderer::SetBlendMode(BlendMode mode) {
    m_blend = mode;
    if (m_renderer != nullptr) {
        SDL_SetRenderDrawBlendMode(m_renderer, ToSdl(mode));
    }
}

PixelBuffer SdlRenderer::ReadTarget() {
    PixelBuffer out;
    if (m_renderer == nullptr || m_width <= 0 || m_height <= 0) {
        return out;
    }
    out.width = m_width;
    out.height = m_height;
    // Four bytes a pixel, rows packed with no padding: 640 x 480 takes 1,228,800 bytes. The casts
    // come before the multiplication so that it is not done in int.
    out.rgba.resize(static_cast<size_t>(m_width) * static_cast<size_t>(m_height) * 4);
    SDL_Rect all{0, 0, m_width, m_height};
    if (SDL_RenderReadPixels(m_renderer, &all, SDL_PIXELFORMAT_RGBA32, out.rgba.data(), m_width * 4) != 0) {
        ReportSdlError("reading pixels");
        return {};
    }
    return out;
}

PixelBuffer SdlRenderer::ReadPixels() {
    Flush();
    return ReadTarget();
}

// ---- layers ----

SdlRenderer::Layer* SdlRenderer::FindLayer(LayerId id) {
    for (const auto& layer : m_layers) {
        if (layer->id == id) {
            return layer.get();
        }
    }
    return nullptr;
}

// Returns 0 when render targets are not supported; real ids start at 1 and are not reused. The
// texture is made later, by the first BeginLayer that needs it.
Renderer::LayerId SdlRenderer::CreateLayer() {
    if (m_renderer == nullptr || !SDL_RenderTargetSupported(m_renderer)) {
        return 0;
    }
    // Tested once per renderer on a 1 x 1 target texture: SDL_SetTextureBlendMode fails if the
    // custom blend is not supported.
    if (m_premultiplied < 0) {
        SDL_Texture* probe = SDL_CreateTexture(m_renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, 1, 1);
        m_premultiplied = probe != nullptr && SDL_SetTextureBlendMode(probe, PremultipliedOver()) == 0 ? 1 : 0;
        if (probe != nullptr) {
            SDL_DestroyTexture(probe);
        }
    }
    auto layer = std::make_unique<Layer>();
    layer->id = ++m_nextLayer;
    m_layers.push_back(std::move(layer));
    return m_nextLayer;
}

void SdlRenderer::DestroyLayer(LayerId id) {
    if (m_drawingLayer != nullptr && m_drawingLayer->id == id) {
        // Otherwise m_drawingLayer would point at a freed layer and SDL would be left drawing into
        // a destroyed texture.
        EndLayer();
    }
    std::erase_if(m_pendingCopies, [id](const LayerCopy& c) { return c.id == id; });
    // Layer does not free its texture itself, so the predicate does it just before the entry is
    // erased.
    std::erase_if(m_layers, [id](const std::unique_ptr<Layer>& layer) {
        if (layer->id == id && layer->texture != nullptr) {
            SDL_DestroyTexture(layer->texture);
        }
        return layer->id == id;
    });
}

bool SdlRenderer::BeginLayer(LayerId id, std::optional<Color> base, std::optional<ScreenRect> update) {
    Layer* layer = FindLayer(id);
    if (layer == nullptr || m_renderer == nullptr || (!base && m_premultiplied != 1)) {
        return false; // a clear layer needs premultiplied blending to be laid over the frame
    }
    const bool sized = layer->texture != nullptr && layer->width == Width() && layer->height == Height();
    // A partial update keeps the pixels outside its area, so it needs a finished picture of the
    // current size. On false the caller has to draw the whole layer instead.
    if (update && (!layer->filled || !sized)) {
        return false;
    }
    // This has to come before the texture is remade or the target switched, so that the waiting
    // copy shows the old picture and lands on the frame.
    if (std::any_of(m_pendingCopies.begin(), m_pendingCopies.end(),
                    [id](const LayerCopy& c) { return c.id == id; })) {
        Flush(); // a copy of the old picture is still waiting
    }
    if (!sized) {
        if (layer->texture != nullptr) {
            SDL_DestroyTexture(layer->texture);
        }
        layer->texture =
            SDL_CreateTexture(m_renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, Width(), Height());
        layer->width = Width();
        layer->height = Height();
        // A new texture has undefined contents. Only a call without `update` gets this far, so the
        // full clear below fills it.
        layer->filled = false;
        if (layer->texture == nullptr) {
            ReportSdlError("making a layer");
            return false;
        }
    }
    if (SDL_SetRenderTarget(m_renderer, layer->texture) != 0) {
        ReportSdlError("drawing into a layer");
        return false;
    }
    m_drawingLayer = layer;
    m_updateArea = update;
    const SDL_Color fill = base ? ToSdl(*base) : SDL_Color{0, 0, 0, 0};
    SDL_SetRenderDrawColor(m_renderer, fill.r, fill.g, fill.b, fill.a);
    if (update) {
        const SDL_Rect r = WholePixels(*update);
        SDL_RenderSetClipRect(m_renderer, nullptr);
        // With blending on, a transparent fill would change nothing; without it the fill replaces
        // the old pixels. The clip is lifted first because, unlike SDL_RenderClear, a rectangle
        // fill obeys it.
        SDL_SetRenderDrawBlendMode(m_renderer, SDL_BLENDMODE_NONE);
        SDL_RenderFillRect(m_renderer, &r);
        SDL_SetRenderDrawBlendMode(m_renderer, ToSdl(m_blend));
    } else {
        SDL_RenderClear(m_renderer);
    }
    ApplyClip();
    layer->filled = true;
    // CopyLayer replaces the pixels under an opaque layer and blends any other.
    layer->opaque = base.has_value() && base->a >= 1.0f;
    ++layer->version;
    return true;
}

void SdlRenderer::EndLayer() {
    if (m_drawingLayer == nullptr) {
        return;
    }
    m_drawingLayer = nullptr;
    // Cleared before ApplyClip, so that the layer's update area does not go on cutting what is
    // drawn on the frame.
    m_updateArea.reset();
    SDL_SetRenderTarget(m_renderer, FrameTarget());
    ApplyClip();
}

void SdlRenderer::CopyLayer(SDL_Texture* texture, bool opaque, const ScreenRect& area) {
    // Layer and frame have the same size, so one rectangle serves as source and destination and
    // nothing is scaled. An area from x = -10 to 30 copies columns 0 to 29.
    SDL_Rect r = WholePixels(area.Intersect({0.0f, 0.0f, static_cast<float>(Width()), static_cast<float>(Height())}));
    if (r.w <= 0 || r.h <= 0) {
        return;
    }
    SDL_SetTextureBlendMode(texture, opaque ? SDL_BLENDMODE_NONE : PremultipliedOver());
    if (SDL_RenderCopy(m_renderer, texture, &r, &r) != 0) {
        ReportSdlError("laying a layer");
    }
}

bool SdlRenderer::DrawLayer(LayerId id, const ScreenRect& area) {
    Layer* layer = FindLayer(id);
    if (layer == nullptr || layer == m_drawingLayer || layer->texture == nullptr || !layer->filled ||
        layer->width != Width() || layer->height != Height()) {
        return false;
    }
    // A copy may wait only if it goes to the frame, nothing else has been drawn there and no clip
    // is set, because Flush sends the queue unclipped. Copies into another layer go out at once
    // and are not recorded for the frame.
    if (m_drawingLayer != nullptr || m_record.drewOwn() || m_clip) {
        if (m_drawingLayer == nullptr) {
            DrawingOnFrame();
        }
        CopyLayer(layer->texture, layer->opaque, area);
    } else {
        m_pendingCopies.push_back({id, area});
    }
    if (m_drawingLayer == nullptr) {
        m_record.Laid(id, layer->version, area);
    }
    return true;
}

bool SdlRenderer::SavePng(const std::string& path) {
    // ReadPixels is virtual, so the picture saved is the one the backend chooses to read.
    return ReadPixels().SavePng(path);
}

} // namespace kast
