#include "platform/render/software_renderer.h"

#include "platform/core/log.h"

#include <SDL.h>
#include <algorithm>

namespace kast {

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
    m_clearPending = true;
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
}

void SoftwareRenderer::EndFrame() {
    if (m_drawingLayer != nullptr) {
        EndLayer();
    }
    ClearIfPending();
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
    Raster& target = Target();
    auto corner = [&vertices](size_t i) {
        const ColorVertex& v = vertices[i];
        return Raster::Vertex{v.position.x, v.position.y, v.color};
    };
    const size_t triangles = indices.empty() ? vertices.size() / 3 : indices.size() / 3;
    for (size_t t = 0; t < triangles; ++t) {
        const size_t a = indices.empty() ? t * 3 : static_cast<size_t>(indices[t * 3]);
        const size_t b = indices.empty() ? t * 3 + 1 : static_cast<size_t>(indices[t * 3 + 1]);
        const size_t c = indices.empty() ? t * 3 + 2 : static_cast<size_t>(indices[t * 3 + 2]);
        target.FillTriangle(corner(a), corner(b), corner(c), m_blend, m_clipPixels);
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
    Raster& target = Target();
    const std::vector<std::string_view>& lines = m_block.lines();
    for (size_t k = 0; k < lines.size(); ++k) {
        if (lines[k].empty()) {
            continue;
        }
        const MaskLine* line = m_text->Get(lines[k], m_block.bucket(), bold);
        if (line == nullptr || line->coverage.empty()) {
            continue;
        }
        target.DrawMask(line->coverage.data(), line->width, line->height,
                        m_block.LineRect(k, line->width, line->height), color, m_blend, m_clipPixels);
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
    Raster& target = Target();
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
        target.DrawMask(line->coverage.data(), line->width, line->height, r, color, m_blend, m_clipPixels);
    }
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
    layer->opaque = base.has_value() && base->a >= 1.0f;
    layer->filled = true;
    ++layer->version;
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
    if (m_clearPending && layer->opaque && pixels == m_frame.Bounds()) {
        m_clearPending = false; // the layer covers the whole frame: the clear would be overwritten
    }
    ClearIfPending();
    m_frame.Composite(layer->raster, pixels, layer->opaque);
    m_record.Laid(id, layer->version, area);
    return true;
}

} // namespace kast
