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
// How far ahead in last frame's commands one of this frame's is looked for: further than the
// commands a stirring item adds or drops, not so far that a frame of new commands costs much.
constexpr size_t kLookAhead = 64;

// The whole pixel at or left of `v`, for the bounds of a shape: a truncation mended for negatives,
// far cheaper than a call to floor for every corner of a frame.
int PixelAtOrBelow(float v) {
    const float clamped = std::clamp(v, -1.0e8f, 1.0e8f);
    const int i = static_cast<int>(clamped);
    return i - (clamped < static_cast<float>(i) ? 1 : 0);
}

// The pixels a shape spanning these corners may touch (its centres, with a pixel to spare), inside
// `clip`.
PixelRect SpanBounds(float x0, float y0, float x1, float y1, const PixelRect& clip) {
    if (!(x1 >= x0) || !(y1 >= y0)) {
        return {}; // not a number
    }
    return PixelRect{PixelAtOrBelow(x0) - 1, PixelAtOrBelow(y0) - 1, PixelAtOrBelow(x1) + 2, PixelAtOrBelow(y1) + 2}
        .Intersect(clip);
}

PixelRect TriangleBounds(const Raster::Vertex& a, const Raster::Vertex& b, const Raster::Vertex& c,
                         const PixelRect& clip) {
    return SpanBounds(std::min({a.x, b.x, c.x}), std::min({a.y, b.y, c.y}), std::max({a.x, b.x, c.x}),
                      std::max({a.y, b.y, c.y}), clip);
}

void HashRect(DrawHash& h, const PixelRect& r) {
    h.Value(r.x0);
    h.Value(r.y0);
    h.Value(r.x1);
    h.Value(r.y1);
}
} // namespace

void SoftwareRenderer::FrameCommands::Clear() {
    commands.clear();
    corners.clear();
    lines.clear();
}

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

void SoftwareRenderer::UseFontDirectories(std::vector<std::string> dirs) {
    m_outlines->Clear();
    m_text->Clear();
    m_fonts = std::make_unique<FontLibrary>(std::move(dirs));
}

void SoftwareRenderer::BeginFrame(Color clear) {
    m_drawingLayer = nullptr;
    m_updateArea = m_frame.Bounds();
    ClearClip();
    m_blend = BlendMode::Normal;
    m_clearColor = clear;
    m_clearPending = false;
    if (m_recording) {
        m_hasLast = false; // the last frame was never finished
    }
    m_recording = true;
    m_now.Clear();
    m_now.clear = clear;
    m_record.Begin(clear, Width(), Height());
}

void SoftwareRenderer::Resize(int width, int height) {
    if (width == m_frame.Width() && height == m_frame.Height()) {
        return;
    }
    m_drawingLayer = nullptr;
    m_frame.Resize(std::max(1, width), std::max(1, height));
    m_updateArea = m_frame.Bounds();
    RefreshClip();
    m_record.ShowNext();
    m_hasLast = false;
}

void SoftwareRenderer::EndFrame() {
    if (m_drawingLayer != nullptr) {
        EndLayer();
    }
    Flush();
    ClearIfPending();
}

void SoftwareRenderer::Flush() {
    if (!m_recording) {
        return;
    }
    m_recording = false;
    m_damage.Reset(Width(), Height());
    if (!m_hasLast || !(m_now.clear == m_last.clear)) {
        m_damage.MarkAll();
    } else {
        FindDamage();
    }
    const FrameCommand* first = m_now.commands.empty() ? nullptr : &m_now.commands.front();
    const Layer* under = first != nullptr && first->kind == FrameCommand::Kind::Layer ? FindLayer(first->layer) : nullptr;
    const std::vector<PixelRect>& areas = m_damage.Rects();
    for (const PixelRect& area : areas) {
        // An opaque layer laid first over the whole area leaves nothing of the clear to see.
        if (under == nullptr || !under->opaque || first->bounds.Intersect(area) != area) {
            m_frame.Fill(area, m_now.clear);
        }
        m_redrawn += static_cast<int64_t>(area.x1 - area.x0) * (area.y1 - area.y0);
    }
    // The areas never overlap, so each command may go over all of them before the next.
    for (const FrameCommand& c : m_now.commands) {
        Execute(c, areas);
    }
    std::swap(m_last, m_now);
    m_hasLast = true;
}

void SoftwareRenderer::FindDamage() {
    // Commands of both frames are paired in order where they are the same; whatever is left over
    // (came, went or changed) marks the tiles it touches. A pixel outside them then meets the
    // same commands in the same order as last frame, and is left as it is.
    const std::vector<FrameCommand>& last = m_last.commands;
    size_t j = 0;
    for (const FrameCommand& c : m_now.commands) {
        const size_t end = std::min(last.size(), j + kLookAhead);
        size_t k = j;
        while (k < end && last[k].hash != c.hash) {
            ++k;
        }
        if (k == end) {
            MarkDamage(m_now, c);
            continue;
        }
        for (; j < k; ++j) {
            MarkDamage(m_last, last[j]);
        }
        if (c.kind == FrameCommand::Kind::Layer && c.version != last[k].version) {
            MarkLayerChanges(c, last[k].version);
        }
        j = k + 1;
    }
    for (; j < last.size(); ++j) {
        MarkDamage(m_last, last[j]);
    }
}

void SoftwareRenderer::MarkLayerChanges(const FrameCommand& c, uint64_t since) {
    const Layer* layer = FindLayer(c.layer);
    // Each drawing into the layer after `since` must be known, or all of it is taken as changed.
    if (layer == nullptr || layer->changes.empty() || layer->changes.front().version > since + 1) {
        m_damage.Mark(c.bounds);
        return;
    }
    for (const Layer::Change& change : layer->changes) {
        if (change.version > since && change.version <= c.version) {
            m_damage.Mark(change.area.Intersect(c.bounds));
        }
    }
}

void SoftwareRenderer::MarkDamage(const FrameCommands& list, const FrameCommand& c) {
    if (c.kind != FrameCommand::Kind::Triangles) {
        m_damage.Mark(c.bounds);
        return;
    }
    // Triangle by triangle: a batch of sparks spread over the screen touches little of it.
    for (size_t t = c.first; t + 3 <= c.first + c.count; t += 3) {
        m_damage.Mark(TriangleBounds(list.corners[t], list.corners[t + 1], list.corners[t + 2], c.clip));
    }
}

void SoftwareRenderer::Execute(const FrameCommand& c, const std::vector<PixelRect>& areas) {
    m_clips.clear();
    for (const PixelRect& area : areas) {
        if (const PixelRect clip = c.bounds.Intersect(area); !clip.Empty()) {
            m_clips.push_back(clip);
        }
    }
    if (m_clips.empty()) {
        return;
    }
    switch (c.kind) {
    case FrameCommand::Kind::Triangles:
        for (size_t t = c.first; t + 3 <= c.first + c.count; t += 3) {
            const Raster::Vertex* v = m_now.corners.data() + t;
            if (m_clips.size() == 1) {
                m_frame.FillTriangle(v[0], v[1], v[2], c.blend, m_clips[0]);
                continue;
            }
            const PixelRect reach = TriangleBounds(v[0], v[1], v[2], c.bounds);
            for (const PixelRect& clip : m_clips) {
                if (!reach.Intersect(clip).Empty()) {
                    m_frame.FillTriangle(v[0], v[1], v[2], c.blend, clip);
                }
            }
        }
        break;
    case FrameCommand::Kind::Mask: {
        MaskCache& cache = c.variant == 0 ? *m_text : *m_outlines;
        const MaskLine* line = cache.Get(m_now.lines[c.first], c.bucket, c.bold, c.variant);
        if (line != nullptr && !line->coverage.empty()) {
            for (const PixelRect& clip : m_clips) {
                m_frame.DrawMask(line->coverage.data(), line->width, line->height, c.dst, c.color, c.blend, clip);
            }
        }
        break;
    }
    case FrameCommand::Kind::Layer:
        if (const Layer* layer = FindLayer(c.layer); layer != nullptr && layer->filled &&
                                                     layer->raster.Width() == Width() &&
                                                     layer->raster.Height() == Height()) {
            for (const PixelRect& clip : m_clips) {
                m_frame.Composite(layer->raster, clip, layer->opaque);
            }
        }
        break;
    }
}

bool SoftwareRenderer::Recording() const {
    return m_recording && m_drawingLayer == nullptr;
}

void SoftwareRenderer::Record(FrameCommand c, DrawHash& hash) {
    if (c.bounds.Empty()) {
        return; // draws nothing, here or anywhere
    }
    hash.Value(c.kind);
    hash.Value(c.blend);
    HashRect(hash, c.clip);
    c.hash = hash.Digest();
    m_now.commands.push_back(c);
}

void SoftwareRenderer::ClearIfPending() {
    if (m_clearPending) {
        m_clearPending = false;
        m_frame.Fill(m_frame.Bounds(), m_clearColor);
    }
}

Raster& SoftwareRenderer::Target() {
    if (m_drawingLayer != nullptr) {
        return m_drawingLayer->raster;
    }
    ClearIfPending();
    m_record.DrewOwn();
    m_hasLast = false; // drawn outside the commands: the next frame is drawn whole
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
    const size_t triangles = indices.empty() ? vertices.size() / 3 : indices.size() / 3;
    auto cornersOf = [&indices](size_t t, size_t k) {
        return indices.empty() ? t * 3 + k : static_cast<size_t>(indices[t * 3 + k]);
    };
    if (Recording()) {
        m_record.DrewOwn();
        FrameCommand c;
        c.kind = FrameCommand::Kind::Triangles;
        c.blend = m_blend;
        c.clip = m_clipPixels;
        c.first = m_now.corners.size();
        for (size_t t = 0; t < triangles; ++t) {
            for (size_t k = 0; k < 3; ++k) {
                m_now.corners.push_back(corner(cornersOf(t, k)));
            }
        }
        c.count = m_now.corners.size() - c.first;
        if (c.count == 0) {
            return;
        }
        float x0 = m_now.corners[c.first].x;
        float y0 = m_now.corners[c.first].y;
        float x1 = x0;
        float y1 = y0;
        for (size_t i = c.first; i < c.first + c.count; ++i) {
            const Raster::Vertex& v = m_now.corners[i];
            x0 = std::min(x0, v.x);
            x1 = std::max(x1, v.x);
            y0 = std::min(y0, v.y);
            y1 = std::max(y1, v.y);
        }
        c.bounds = SpanBounds(x0, y0, x1, y1, m_clipPixels);
        DrawHash hash;
        hash.Bytes(m_now.corners.data() + c.first, c.count * sizeof(Raster::Vertex));
        Record(c, hash);
        return;
    }
    Raster& target = Target();
    for (size_t t = 0; t < triangles; ++t) {
        target.FillTriangle(corner(cornersOf(t, 0)), corner(cornersOf(t, 1)), corner(cornersOf(t, 2)), m_blend,
                            m_clipPixels);
    }
}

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
        const auto* row = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(argb->pixels) +
                                                            static_cast<ptrdiff_t>(y) * argb->pitch);
        uint8_t* dst = out.coverage.data() + static_cast<size_t>(y) * static_cast<size_t>(out.width);
        for (int x = 0; x < out.width; ++x) {
            dst[x] = static_cast<uint8_t>(row[x] >> 24);
        }
    }
    SDL_UnlockSurface(argb);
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

void SoftwareRenderer::RefreshClip() {
    m_clipPixels = m_frame.Bounds().Intersect(m_updateArea);
    if (m_clip) {
        m_clipPixels = m_clipPixels.Intersect(PixelRect::Covering(*m_clip));
    }
}

void SoftwareRenderer::DrawTextOutline(std::string_view utf8, float x, float y, float pixelSize, Color color,
                                       float width, HAlign hAlign, VAlign vAlign, bool bold) {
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
        ScreenRect r = m_block.LineRect(k, line->width - 2 * b, line->height - 2 * b);
        const float margin = static_cast<float>(b) * m_block.scale();
        r = {r.x - margin, r.y - margin, r.width + 2.0f * margin, r.height + 2.0f * margin};
        DrawLine(*line, lines[k], bold, variant, r, color);
    }
}

void SoftwareRenderer::DrawLine(const MaskLine& line, std::string_view text, bool bold, int variant,
                                const ScreenRect& dst, Color color) {
    if (!Recording()) {
        Target().DrawMask(line.coverage.data(), line.width, line.height, dst, color, m_blend, m_clipPixels);
        return;
    }
    m_record.DrewOwn();
    FrameCommand c;
    c.kind = FrameCommand::Kind::Mask;
    c.blend = m_blend;
    c.clip = m_clipPixels;
    c.bounds = PixelRect::Covering(dst).Intersect(m_clipPixels);
    c.first = m_now.lines.size();
    c.bucket = m_block.bucket();
    c.bold = bold;
    c.variant = variant;
    c.dst = dst;
    c.color = color;
    m_now.lines.emplace_back(text);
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
    Record(c, hash);
}

void SoftwareRenderer::SetClip(const ScreenRect& rect) {
    m_clip = rect;
    RefreshClip();
}

void SoftwareRenderer::ClearClip() {
    m_clip.reset();
    RefreshClip();
}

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

SoftwareRenderer::Layer* SoftwareRenderer::FindLayer(LayerId id) {
    for (const auto& layer : m_layers) {
        if (layer->id == id) {
            return layer.get();
        }
    }
    return nullptr;
}

Renderer::LayerId SoftwareRenderer::CreateLayer() {
    auto layer = std::make_unique<Layer>();
    layer->id = ++m_nextLayer;
    m_layers.push_back(std::move(layer));
    return m_nextLayer;
}

void SoftwareRenderer::DestroyLayer(LayerId id) {
    if (m_drawingLayer != nullptr && m_drawingLayer->id == id) {
        EndLayer();
    }
    std::erase_if(m_layers, [id](const std::unique_ptr<Layer>& layer) { return layer->id == id; });
}

bool SoftwareRenderer::BeginLayer(LayerId id, std::optional<Color> base, std::optional<ScreenRect> update) {
    Layer* layer = FindLayer(id);
    if (layer == nullptr) {
        return false;
    }
    // Laid already in this frame's commands, which draw when the frame ends: they must see the
    // layer as it was.
    if (m_recording && std::any_of(m_now.commands.begin(), m_now.commands.end(), [id](const FrameCommand& c) {
            return c.kind == FrameCommand::Kind::Layer && c.layer == id;
        })) {
        Flush();
    }
    const bool sized = layer->raster.Width() == Width() && layer->raster.Height() == Height();
    const Color fill = base.value_or(Color{0.0f, 0.0f, 0.0f, 0.0f});
    if (update) {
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
    ++layer->version;
    // A layer that turned opaque or clear lays differently everywhere.
    if (layer->changes.size() >= kLayerChangesKept) {
        layer->changes.erase(layer->changes.begin());
    }
    layer->changes.push_back({layer->version, wasOpaque == opaque ? m_updateArea : m_frame.Bounds()});
    m_drawingLayer = layer;
    RefreshClip();
    return true;
}

void SoftwareRenderer::EndLayer() {
    m_drawingLayer = nullptr;
    m_updateArea = m_frame.Bounds();
    RefreshClip();
}

bool SoftwareRenderer::DrawLayer(LayerId id, const ScreenRect& area) {
    Layer* layer = FindLayer(id);
    if (layer == nullptr || !layer->filled || layer->raster.Width() != Width() ||
        layer->raster.Height() != Height() || layer == m_drawingLayer) {
        return false;
    }
    const PixelRect pixels = PixelRect::Covering(area).Intersect(m_frame.Bounds()).Intersect(m_clipPixels);
    if (m_drawingLayer != nullptr) {
        m_drawingLayer->raster.Composite(layer->raster, pixels, layer->opaque);
        return true;
    }
    m_record.Laid(id, layer->version, area);
    if (Recording()) {
        FrameCommand c;
        c.kind = FrameCommand::Kind::Layer;
        c.clip = m_clipPixels;
        c.bounds = pixels;
        c.layer = id;
        c.version = layer->version; // apart from the digest: a mended layer changed where it was mended
        DrawHash hash;
        hash.Value(id);
        HashRect(hash, pixels);
        Record(c, hash);
        return true;
    }
    m_hasLast = false;
    if (m_clearPending && layer->opaque && pixels == m_frame.Bounds()) {
        m_clearPending = false; // the layer covers the whole frame: the clear would be overwritten
    }
    ClearIfPending();
    m_frame.Composite(layer->raster, pixels, layer->opaque);
    return true;
}

} // namespace kast
