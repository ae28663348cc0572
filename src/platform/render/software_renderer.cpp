/*
 * Draws triangles, text and layers into a frame of pixels held in memory. While a frame is being
 * recorded and no layer is open, draw calls become commands in m_kept, and Flush has the Painter
 * play them onto the frame; otherwise they go straight into the raster that Target returns. Layers
 * are rasters of their own that last between frames: BeginLayer turns drawing towards one,
 * EndLayer turns it back, and DrawLayer lays it on the frame or on another layer. Triangles and
 * text are cut to m_clipPixels, which has to be refreshed whenever the clip, the frame size or the
 * update area changes.
 */
#include "platform/render/software_renderer.h"

#include "platform/core/log.h"
#include "platform/render/draw_hash.h"

#include <SDL.h>
#include <algorithm>
#include <cmath>

namespace kast {

namespace {
// Drawings into a layer remembered, to find where a frame that lays it changed.
constexpr size_t kLayerChangesKept = 16;
} // namespace

// Each side must be from 1 to 16384 pixels; anything else is logged and gives null, so callers
// must check the result.
std::unique_ptr<SoftwareRenderer> SoftwareRenderer::Create(int width, int height) {
    if (width <= 0 || height <= 0 || width > 16384 || height > 16384) {
        log::Error("offscreen renderer: size ", width, "x", height, " is not drawable");
        return nullptr;
    }
    return std::unique_ptr<SoftwareRenderer>(new SoftwareRenderer(width, height));
}

SoftwareRenderer::SoftwareRenderer(int width, int height)
    : m_frame(width, height), m_updateArea(m_frame.Bounds()), m_clipPixels(m_frame.Bounds()),
      m_fonts(std::make_unique<FontLibrary>()), m_text(std::make_unique<MaskCache>(*this)),
      m_outlines(std::make_unique<MaskCache>(*this)) {}

// Cached masks were inked with the old fonts, so both caches are emptied; otherwise text seen
// before would keep its old look.
void SoftwareRenderer::UseFontDirectories(std::vector<std::string> dirs) {
    m_outlines->Clear();
    m_text->Clear();
    m_fonts = std::make_unique<FontLibrary>(std::move(dirs));
}

// Drops whatever the last frame left set: an open layer, the clip, the blend mode. The update area
// must be reset before ClearClip, which works out m_clipPixels from it.
void SoftwareRenderer::BeginFrame(Color clear) {
    m_drawingLayer = nullptr;
    m_updateArea = m_frame.Bounds();
    ClearClip();
    m_blend = BlendMode::Normal;
    m_clearColor = clear;
    m_clearPending = false;
    m_kept.Begin(clear);
    m_record.Begin(clear, Width(), Height());
}

// The same size returns early and so keeps the recorded frame usable. Layers are not resized here:
// DrawLayer refuses them until BeginLayer redraws them whole at the new size.
void SoftwareRenderer::Resize(int width, int height) {
    if (width == m_frame.Width() && height == m_frame.Height()) {
        return;
    }
    m_drawingLayer = nullptr;
    // A minimised window may report 0, and the frame stays at least one pixel each way: 0x600
    // becomes 1x600.
    m_frame.Resize(std::max(1, width), std::max(1, height));
    m_updateArea = m_frame.Bounds();
    RefreshClip();
    m_record.ShowNext();
    m_kept.Forget();
}

void SoftwareRenderer::EndFrame() {
    if (m_drawingLayer != nullptr) {
        EndLayer();
    }
    Flush();
    ClearIfPending();
}

void SoftwareRenderer::Flush() {
    m_kept.Flush(m_frame, m_painter);
}

// Marks where the layer changed after version `since`, up to the version that was laid. With
// `since` 5, a history starting at version 6 is complete; one starting at 7 has lost the area of
// version 6, so the answer is false and nothing is marked.
bool SoftwareRenderer::Painter::MarkLayerChanges(uint32_t id, uint64_t since, uint64_t version,
                                                 const PixelRect& bounds, FrameDamage& damage) const {
    const Layer* layer = m_owner.FindLayer(id);
    // Each drawing into the layer after `since` must be known, or all of it is taken as changed.
    if (layer == nullptr || layer->changes.empty() || layer->changes.front().version > since + 1) {
        return false;
    }
    for (const Layer::Change& change : layer->changes) {
        if (change.version > since && change.version <= version) {
            damage.Mark(change.area.Intersect(bounds));
        }
    }
    return true;
}

bool SoftwareRenderer::Painter::LayerOpaque(uint32_t id) const {
    const Layer* layer = m_owner.FindLayer(id);
    return layer != nullptr && layer->opaque;
}

// Plays one command, once for each clip rectangle. A mask command carries its text and size rather
// than a pointer into a cache, so the mask is looked up again here; variant 0 is plain text and
// higher ones are outlines.
void SoftwareRenderer::Painter::Paint(const KeptFrame::Command& c, std::string_view line, Raster& frame,
                                      std::span<const PixelRect> clips) {
    if (c.kind == KeptFrame::Command::Kind::Mask) {
        MaskCache& cache = c.variant == 0 ? *m_owner.m_text : *m_owner.m_outlines;
        const MaskLine* mask = cache.Get(line, c.bucket, c.bold, c.variant);
        if (mask != nullptr && !mask->coverage.empty()) {
            for (const PixelRect& clip : clips) {
                frame.DrawMask(mask->coverage.data(), mask->width, mask->height, c.dst, c.color, c.blend, clip);
            }
        }
        return;
    }
    // The layer is found again by id when the command plays, not when it was recorded, so one that
    // is gone or no longer matches the frame's size lays nothing.
    if (const Layer* layer = m_owner.FindLayer(c.layer);
        layer != nullptr && layer->filled && layer->raster.Width() == frame.Width() &&
        layer->raster.Height() == frame.Height()) {
        for (const PixelRect& clip : clips) {
            frame.Composite(layer->raster, clip, layer->opaque);
        }
    }
}

// Only drawing onto the frame is recorded. Drawing into a layer goes into its raster at once,
// since the layer's pixels are kept for later frames.
bool SoftwareRenderer::Recording() const {
    return m_kept.recording() && m_drawingLayer == nullptr;
}

void SoftwareRenderer::ClearIfPending() {
    if (m_clearPending) {
        m_clearPending = false;
        m_frame.Fill(m_frame.Bounds(), m_clearColor);
    }
}

// Asking for the frame has side effects: it throws away the kept commands. Call it only when a
// draw is sure to follow, as FillTriangles does after its checks.
Raster& SoftwareRenderer::Target() {
    if (m_drawingLayer != nullptr) {
        return m_drawingLayer->raster;
    }
    ClearIfPending();
    m_record.DrewOwn();
    m_kept.Forget(); // drawn outside the commands: the next frame is drawn whole
    return m_frame;
}

void SoftwareRenderer::FillTriangles(std::span<const ColorVertex> vertices, std::span<const int> indices) {
    if (m_clipPixels.Empty() || vertices.size() < 3) {
        return;
    }
    const int count = static_cast<int>(vertices.size());
    // A bad index refuses the whole mesh rather than draw part of it.
    for (int i : indices) {
        if (i < 0 || i >= count) {
            log::Error("renderer: triangle index ", i, " is outside the ", count, " vertices");
            return;
        }
    }
    auto corner = [&vertices](size_t i) {
        const ColorVertex& v = vertices[i];
        return Raster::Vertex{v.position.x, v.position.y, v.color};
    };
    // Without indices, each three vertices in a row make a triangle. Leftovers are ignored: 7
    // vertices give 2 triangles, and so do 8 indices.
    const size_t triangles = indices.empty() ? vertices.size() / 3 : indices.size() / 3;
    auto cornersOf = [&indices](size_t t, size_t k) {
        return indices.empty() ? t * 3 + k : static_cast<size_t>(indices[t * 3 + k]);
    };
    if (Recording()) {
        m_record.DrewOwn();
        std::vector<Raster::Vertex>& corners = m_kept.corners();
        // All recorded meshes share one corner array, so the command needs to know where its own
        // corners begin.
        const size_t first = corners.size();
        for (size_t t = 0; t < triangles; ++t) {
            for (size_t k = 0; k < 3; ++k) {
                // Indices are resolved into copied corners, so the caller's spans need not outlive
                // the call: a quad of 4 vertices and 6 indices is stored as 6 corners.
                corners.push_back(corner(cornersOf(t, k)));
            }
        }
        m_kept.AddTriangles(first, m_blend, m_clipPixels);
        return;
    }
    Raster& target = Target();
    for (size_t t = 0; t < triangles; ++t) {
        target.FillTriangle(corner(cornersOf(t, 0)), corner(cornersOf(t, 1)), corner(cornersOf(t, 2)), m_blend,
                            m_clipPixels);
    }
}

// Makes the coverage mask for one line of text, a byte per pixel. An outline is grown from the
// plain mask in m_text, so both have the same letter shapes. A line with nothing to ink still
// returns true with empty coverage, which the drawing methods skip; false means the mask could not
// be made.
bool SoftwareRenderer::MaskTraits::Make(SoftwareRenderer& self, std::string_view text, int bucketSize,
                                        bool bold, int variant, MaskLine& out) {
    if (variant > 0) {
        const MaskLine* line = self.m_text->Get(text, bucketSize, bold);
        if (line == nullptr) {
            return false;
        }
        if (!line->coverage.empty()) {
            TextBlock::Outline(line->coverage.data(), line->width, line->height,
                               TextBlock::OutlineRadius(variant), out.coverage, out.border);
            // The outline spills over on every side: a 100x20 line with a border of 3 becomes
            // 106x26.
            out.width = line->width + 2 * out.border;
            out.height = line->height + 2 * out.border;
        }
        out.bytes = out.coverage.size();
        return true;
    }
    SDL_Surface* surface = nullptr;
    if (!TextBlock::Rasterise(*self.m_fonts, text, bucketSize, bold, surface, out.width, out.height)) {
        return false;
    }
    if (surface == nullptr) {
        return true; // nothing to ink
    }
    // Brings the surface to one known pixel layout, so that the loop below can read whole 32-bit
    // values.
    SDL_Surface* argb = surface->format->format == SDL_PIXELFORMAT_ARGB8888
                            ? surface
                            : SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_ARGB8888, 0);
    if (argb == nullptr) {
        SDL_FreeSurface(surface);
        return false;
    }
    out.coverage.resize(static_cast<size_t>(out.width) * static_cast<size_t>(out.height));
    SDL_LockSurface(argb);
    for (int y = 0; y < out.height; ++y) {
        // Rows are stepped in bytes by the pitch, which may be larger than four times the width.
        const auto* row = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(argb->pixels) +
                                                            static_cast<ptrdiff_t>(y) * argb->pitch);
        uint8_t* dst = out.coverage.data() + static_cast<size_t>(y) * static_cast<size_t>(out.width);
        for (int x = 0; x < out.width; ++x) {
            // Only alpha, the top byte of ARGB8888, is kept: 0x80FFFFFF gives 128. The colour
            // comes in when the mask is drawn, so one mask serves every colour.
            dst[x] = static_cast<uint8_t>(row[x] >> 24);
        }
    }
    SDL_UnlockSurface(argb);
    // Without a conversion both pointers name the same surface, which must be freed once only.
    if (argb != surface) {
        SDL_FreeSurface(argb);
    }
    SDL_FreeSurface(surface);
    out.bytes = out.coverage.size();
    return true;
}

TextSize SoftwareRenderer::MeasureText(std::string_view utf8, float pixelSize, bool bold) {
    return m_block.Measure(*m_fonts, utf8, pixelSize, bold);
}

// Place works out the lines, the bucket size and the layout and leaves them in m_block, which the
// loop then reads. Masks are made at the bucket size, and LineRect gives the place on screen each
// one is fitted to.
void SoftwareRenderer::DrawText(std::string_view utf8, float x, float y, float pixelSize, Color color,
                                HAlign hAlign, VAlign vAlign, bool bold) {
    if (m_clipPixels.Empty() || color.a <= 0.0f ||
        !m_block.Place(*m_fonts, utf8, x, y, pixelSize, bold, hAlign, vAlign)) {
        return;
    }
    const std::vector<std::string_view>& lines = m_block.lines();
    for (size_t k = 0; k < lines.size(); ++k) {
        if (lines[k].empty()) {
            continue;
        }
        const MaskLine* line = m_text->Get(lines[k], m_block.bucket(), bold);
        if (line == nullptr || line->coverage.empty()) {
            continue;
        }
        DrawLine(*line, lines[k], bold, 0, m_block.LineRect(k, line->width, line->height), color);
    }
}

// m_clipPixels is what the frame, the update area and the clip have in common. The clip itself is
// kept uncut: with an update area of x 0 to 100 and a clip of 50 to 200, drawing is held to 50 to
// 100, and the full clip counts again once the layer ends.
void SoftwareRenderer::RefreshClip() {
    m_clipPixels = m_frame.Bounds().Intersect(m_updateArea);
    if (m_clip) {
        m_clipPixels = m_clipPixels.Intersect(PixelRect::Covering(*m_clip));
    }
}

void SoftwareRenderer::DrawTextOutline(std::string_view utf8, float x, float y, float pixelSize, Color color,
                                       float width, HAlign hAlign, VAlign vAlign, bool bold) {
    // Written as a negated test so that a NaN width is refused along with zero and negative ones.
    if (m_clipPixels.Empty() || color.a <= 0.0f || !(width > 0.0f) ||
        !m_block.Place(*m_fonts, utf8, x, y, pixelSize, bold, hAlign, vAlign)) {
        return;
    }
    const int variant = TextBlock::OutlineVariant(width, m_block.scale());
    const std::vector<std::string_view>& lines = m_block.lines();
    for (size_t k = 0; k < lines.size(); ++k) {
        if (lines[k].empty()) {
            continue;
        }
        const MaskLine* line = m_outlines->Get(lines[k], m_block.bucket(), bold, variant);
        if (line == nullptr || line->coverage.empty()) {
            continue;
        }
        const int b = line->border;
        // The rectangle is worked out for the bare line first, so the outline sits exactly around
        // the text DrawText would place. With a border of 3 and a scale of 0.5, it then grows by
        // 1.5 on each side.
        ScreenRect r = m_block.LineRect(k, line->width - 2 * b, line->height - 2 * b);
        const float margin = static_cast<float>(b) * m_block.scale();
        r = {r.x - margin, r.y - margin, r.width + 2.0f * margin, r.height + 2.0f * margin};
        DrawLine(*line, lines[k], bold, variant, r, color);
    }
}

// Shared end of DrawText and DrawTextOutline: draws the mask now, or records what is needed to
// find it again later. It reads the bucket from m_block, so Place must have run for this same
// text.
void SoftwareRenderer::DrawLine(const MaskLine& line, std::string_view text, bool bold, int variant,
                                const ScreenRect& dst, Color color) {
    if (!Recording()) {
        Target().DrawMask(line.coverage.data(), line.width, line.height, dst, color, m_blend, m_clipPixels);
        return;
    }
    m_record.DrewOwn();
    KeptFrame::Command c;
    c.blend = m_blend;
    c.clip = m_clipPixels;
    c.bounds = PixelRect::Covering(dst).Intersect(m_clipPixels);
    c.bucket = m_block.bucket();
    c.bold = bold;
    c.variant = variant;
    c.dst = dst;
    c.color = color;
    // The digest takes in the text, its mask settings, its place and its colour. A new setting
    // that alters the ink has to be added here too.
    DrawHash hash;
    hash.Text(text);
    hash.Value(c.bucket);
    hash.Value(bold);
    hash.Value(variant);
    hash.Float(dst.x);
    hash.Float(dst.y);
    hash.Float(dst.width);
    hash.Float(dst.height);
    hash.Colour(color);
    m_kept.AddMask(c, text, hash);
}

void SoftwareRenderer::SetClip(const ScreenRect& rect) {
    m_clip = rect;
    RefreshClip();
}

void SoftwareRenderer::ClearClip() {
    m_clip.reset();
    RefreshClip();
}

// Reads the frame even while a layer is open; what is drawn in a layer shows up only where
// DrawLayer has laid it.
PixelBuffer SoftwareRenderer::ReadPixels() {
    Flush(); // what the frame holds so far; anything drawn after it goes straight onto the frame
    ClearIfPending();
    PixelBuffer out;
    out.width = m_frame.Width();
    out.height = m_frame.Height();
    m_frame.CopyTo(out.rgba);
    return out;
}

bool SoftwareRenderer::SavePng(const std::string& path) {
    return ReadPixels().SavePng(path);
}

// Layers are held by pointer, so the result stays valid when others are created or destroyed,
// until this one is destroyed.
SoftwareRenderer::Layer* SoftwareRenderer::FindLayer(LayerId id) const {
    for (const auto& layer : m_layers) {
        if (layer->id == id) {
            return layer.get();
        }
    }
    return nullptr;
}

Renderer::LayerId SoftwareRenderer::CreateLayer() {
    auto layer = std::make_unique<Layer>();
    // Ids count upwards and are not handed out again after DestroyLayer, so an old id does not
    // find a newer layer.
    layer->id = ++m_nextLayer;
    m_layers.push_back(std::move(layer));
    return m_nextLayer;
}

void SoftwareRenderer::DestroyLayer(LayerId id) {
    // Drawing has to leave the layer before it is freed, or m_drawingLayer would point at freed
    // memory.
    if (m_drawingLayer != nullptr && m_drawingLayer->id == id) {
        EndLayer();
    }
    std::erase_if(m_layers, [id](const std::unique_ptr<Layer>& layer) { return layer->id == id; });
}

// Turns drawing towards a layer. Without `update` the layer is resized if need be and filled
// whole; with it, only that area is refilled and open to drawing while the rest keeps its pixels.
// Without a base colour the fill is transparent.
bool SoftwareRenderer::BeginLayer(LayerId id, std::optional<Color> base, std::optional<ScreenRect> update) {
    Layer* layer = FindLayer(id);
    if (layer == nullptr) {
        return false;
    }
    // Laid already in this frame's commands, which draw when the frame ends: they must see the
    // layer as it was.
    if (m_kept.Lays(id)) {
        Flush();
    }
    const bool sized = layer->raster.Width() == Width() && layer->raster.Height() == Height();
    const Color fill = base.value_or(Color{0.0f, 0.0f, 0.0f, 0.0f});
    if (update) {
        // A partial update needs valid pixels around it. False tells the caller to start again
        // without `update` and redraw the whole layer.
        if (!layer->filled || !sized) {
            return false;
        }
        m_updateArea = PixelRect::Covering(*update).Intersect(m_frame.Bounds());
        layer->raster.Fill(m_updateArea, fill);
    } else {
        if (!sized) {
            layer->raster.Resize(Width(), Height());
        }
        layer->raster.Fill(layer->raster.Bounds(), fill);
        m_updateArea = m_frame.Bounds();
    }
    const bool opaque = base.has_value() && base->a >= 1.0f;
    const bool wasOpaque = layer->opaque;
    layer->opaque = opaque;
    layer->filled = true;
    // Goes up by one for each opening, so the versions in `changes` have no gaps; MarkLayerChanges
    // relies on that.
    ++layer->version;
    // A layer that turned opaque or clear lays differently everywhere.
    if (layer->changes.size() >= kLayerChangesKept) {
        // The oldest goes first. After 17 drawings versions 2 to 17 remain: a frame that laid
        // version 1 can still be mended in part, but one from before it cannot.
        layer->changes.erase(layer->changes.begin());
    }
    layer->changes.push_back({layer->version, wasOpaque == opaque ? m_updateArea : m_frame.Bounds()});
    m_drawingLayer = layer;
    RefreshClip();
    return true;
}

// Goes back to the frame itself, not to a layer that was open earlier: layers do not nest, and a
// second BeginLayer simply replaces the first.
void SoftwareRenderer::EndLayer() {
    m_drawingLayer = nullptr;
    m_updateArea = m_frame.Bounds();
    RefreshClip();
}

// Returns false and draws nothing when the layer is unknown, not yet filled, of another size than
// the frame, or the very one being drawn into.
bool SoftwareRenderer::DrawLayer(LayerId id, const ScreenRect& area) {
    Layer* layer = FindLayer(id);
    if (layer == nullptr || !layer->filled || layer->raster.Width() != Width() ||
        layer->raster.Height() != Height() || layer == m_drawingLayer) {
        return false;
    }
    const PixelRect pixels = PixelRect::Covering(area).Intersect(m_frame.Bounds()).Intersect(m_clipPixels);
    // Onto another layer it is copied at once, so later changes to the source do not show there
    // until it is laid again.
    if (m_drawingLayer != nullptr) {
        m_drawingLayer->raster.Composite(layer->raster, pixels, layer->opaque);
        return true;
    }
    m_record.Laid(id, layer->version, area);
    if (Recording()) {
        KeptFrame::Command c;
        c.clip = m_clipPixels;
        c.bounds = pixels;
        c.layer = id;
        c.version = layer->version; // apart from the digest: a mended layer changed where it was mended
        DrawHash hash;
        hash.Value(id);
        m_kept.AddLayer(c, hash);
        return true;
    }
    // The layer goes straight onto the frame here, so the kept commands no longer describe its
    // pixels.
    m_kept.Forget();
    if (m_clearPending && layer->opaque && pixels == m_frame.Bounds()) {
        m_clearPending = false; // the layer covers the whole frame: the clear would be overwritten
    }
    ClearIfPending();
    m_frame.Composite(layer->raster, pixels, layer->opaque);
    return true;
}

} // namespace kast
