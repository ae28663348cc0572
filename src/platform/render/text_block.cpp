/*
 * Lays out multi-line text and turns single lines into pixels with SDL_ttf. Fonts come at bucket
 * sizes, and a scale factor carries bucket pixels to the size asked for. Place stores the geometry
 * that LineRect reads, so LineRect has meaning only after a Place that returned true. Measure
 * refills the same line list, so a call between Place and the drawing replaces the placed lines.
 * Rasterise and Outline are static and touch none of these members.
 */
#include "platform/render/text_block.h"

#include "platform/core/log.h"
#include "platform/render/font_library.h"

#include <SDL.h>
#include <SDL_ttf.h>
#include <algorithm>
#include <cmath>

namespace kast {

bool TextBlock::Place(FontLibrary& fonts, std::string_view utf8, float x, float y, float pixelSize, bool bold,
                      HAlign hAlign, VAlign vAlign) {
    m_bucket = FontLibrary::BucketSize(pixelSize);
    if (m_bucket <= 0 || utf8.empty()) {
        return false;
    }
    TTF_Font* font = fonts.Get(m_bucket, bold);
    if (font == nullptr) {
        return false;
    }
    m_scale = pixelSize / static_cast<float>(m_bucket);
    m_exact = static_cast<float>(m_bucket) == pixelSize;
    FontLibrary::SplitLines(utf8, m_lines);
    m_lineSkip = static_cast<float>(TTF_FontLineSkip(font)) * m_scale;
    // The last line adds its full font height instead of a line skip: at scale 1, three lines with
    // skip 20 and height 24 take 2 * 20 + 24 = 64.
    const float blockHeight = static_cast<float>(m_lines.size() - 1) * m_lineSkip +
                              static_cast<float>(TTF_FontHeight(font)) * m_scale;
    m_top = AlignedStart(y, blockHeight, vAlign);
    m_x = x;
    m_hAlign = hAlign;
    return true;
}

ScreenRect TextBlock::LineRect(size_t k, int width, int height) const {
    const float w = static_cast<float>(width) * m_scale;
    const float h = static_cast<float>(height) * m_scale;
    ScreenRect r{AlignedStart(m_x, w, m_hAlign), m_top + static_cast<float>(k) * m_lineSkip, w, h};
    // Only the corner needs rounding, because at scale 1 the width and height are whole already.
    if (m_exact) {
        r.x = std::round(r.x);
        r.y = std::round(r.y);
    }
    return r;
}

TextSize TextBlock::Measure(FontLibrary& fonts, std::string_view utf8, float pixelSize, bool bold) {
    const int bucket = FontLibrary::BucketSize(pixelSize);
    if (bucket <= 0 || utf8.empty()) {
        return {};
    }
    TTF_Font* font = fonts.Get(bucket, bold);
    if (font == nullptr) {
        return FontLibrary::ApproximateSize(utf8, pixelSize);
    }
    const float scale = pixelSize / static_cast<float>(bucket);
    FontLibrary::SplitLines(utf8, m_lines);
    int widest = 0;
    for (std::string_view view : m_lines) {
        int w = 0;
        int h = 0;
        m_text.assign(view);
        // An empty line is not measured but still counts towards the height below. A line that
        // fails to measure adds nothing to the width.
        if (!m_text.empty() && TTF_SizeUTF8(font, m_text.c_str(), &w, &h) == 0) {
            widest = std::max(widest, w);
        }
    }
    const float lines = static_cast<float>(m_lines.size());
    const float height = (lines - 1.0f) * static_cast<float>(TTF_FontLineSkip(font)) +
                         static_cast<float>(TTF_FontHeight(font));
    return {static_cast<float>(widest) * scale, height * scale};
}

int TextBlock::OutlineVariant(float width, float scale) {
    // A 2-pixel outline at scale 0.5 is 4 texels, which gives variant 32. The minimum of 1 keeps a
    // very thin outline apart from variant 0, the line itself; the minimum scale prevents a
    // division by zero.
    return std::max(1, static_cast<int>(std::lround(width / std::max(scale, 1e-3f) * 8.0f)));
}

void TextBlock::Outline(const uint8_t* coverage, int width, int height, float radius,
                        std::vector<uint8_t>& out, int& border) {
    // Radius 1.5 gives a border of 3, so a 10 x 6 line becomes 16 x 12. The extra texel leaves
    // room for the bilinear spread of the shifted copies.
    border = static_cast<int>(std::ceil(radius)) + 1;
    const int w = width + 2 * border;
    const int h = height + 2 * border;
    out.assign(static_cast<size_t>(w) * static_cast<size_t>(h), 0);
    auto texel = [&](int x, int y) -> float {
        // Shifted copies are sampled beyond the line's edges, where coverage must read as zero.
        if (x < 0 || y < 0 || x >= width || y >= height) {
            return 0.0f;
        }
        return coverage[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)] /
               255.0f;
    };
    auto sample = [&](float x, float y) {
        const int x0 = static_cast<int>(std::floor(x));
        const int y0 = static_cast<int>(std::floor(y));
        const float fx = x - static_cast<float>(x0);
        const float fy = y - static_cast<float>(y0);
        const float top = texel(x0, y0) * (1.0f - fx) + texel(x0 + 1, y0) * fx;
        const float bottom = texel(x0, y0 + 1) * (1.0f - fx) + texel(x0 + 1, y0 + 1) * fx;
        return top * (1.0f - fy) + bottom * fy;
    };
    // 0.7071 is about the cosine of 45 degrees, so the diagonal copies lie as far out as the
    // straight ones.
    const float d = radius * 0.7071f;
    const float offsets[8][2] = {{radius, 0}, {-radius, 0}, {0, radius}, {0, -radius},
                                 {d, d},      {-d, d},      {d, -d},     {-d, -d}};
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            float clear = 1.0f; // what all eight copies leave uncovered
            for (const auto& o : offsets) {
                // Subtracting the border goes from output texels back to the line's own. Gaps
                // multiply: two copies covering 0.5 each leave 0.25 clear and yield 0.75, so the
                // sum never passes full coverage.
                clear *= 1.0f -
                         sample(static_cast<float>(x - border) - o[0], static_cast<float>(y - border) - o[1]);
            }
            out[static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)] =
                static_cast<uint8_t>(std::lround((1.0f - clear) * 255.0f));
        }
    }
}

bool TextBlock::Rasterise(FontLibrary& fonts, std::string_view line, int bucketSize, bool bold,
                          SDL_Surface*& surface, int& width, int& height) {
    // Shared by all calls, so after five reports further rendering failures still return false but
    // are no longer logged.
    static int failures = 0;
    constexpr int kMaxReportedFailures = 5;
    surface = nullptr;
    TTF_Font* font = fonts.Get(bucketSize, bold);
    if (font == nullptr) {
        return false;
    }
    const std::string text(line);
    // A line that cannot be measured is given zero width and so ends as one that inks nothing, not
    // as a failure.
    if (TTF_SizeUTF8(font, text.c_str(), &width, &height) != 0) {
        width = 0;
        height = TTF_FontHeight(font);
    }
    if (width <= 0) {
        return true;
    }
    surface = TTF_RenderUTF8_Blended(font, text.c_str(), SDL_Color{255, 255, 255, 255});
    if (surface == nullptr) {
        if (failures++ < kMaxReportedFailures) {
            log::Error("text \"", line, "\" could not be rasterised: ", TTF_GetError());
        }
        return false;
    }
    // The surface's real size replaces the measured one, since callers index and upload by these
    // numbers.
    width = surface->w;
    height = surface->h;
    return true;
}

} // namespace kast
