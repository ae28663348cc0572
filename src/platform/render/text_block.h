#pragma once

#include "platform/render/renderer.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

struct SDL_Surface;
typedef struct _TTF_Font TTF_Font;

namespace kast {

class FontLibrary;

// How the renderers that draw with SDL_ttf lay a text out: lines split at '\n', each rasterised
// at the font's bucket size and scaled to the size asked for, the block placed so that the anchor
// point lands where the alignment says. Keeps its line list between uses, so it does not allocate
// per frame.
class TextBlock {
public:
    // Lays `utf8` out at `pixelSize` with its anchor at (x, y); false when nothing would be drawn
    // (no font, no text, no size).
    bool Place(FontLibrary& fonts, std::string_view utf8, float x, float y, float pixelSize, bool bold,
               HAlign hAlign, VAlign vAlign);
    const std::vector<std::string_view>& lines() const { return m_lines; }
    int bucket() const { return m_bucket; }
    // Pixels on the screen per pixel of the bucket size.
    float scale() const { return m_scale; }
    // Where line `k` of the last Place, rasterised `width` x `height` pixels at the bucket size,
    // lands on the screen. Unscaled lines sit on whole pixels, where glyphs stay sharp.
    ScreenRect LineRect(size_t k, int width, int height) const;

    // The box the text takes; without a font, FontLibrary::ApproximateSize.
    TextSize Measure(FontLibrary& fonts, std::string_view utf8, float pixelSize, bool bold);

    // The coverage of a line's outline: every glyph widened by `radius` texels all round, as eight
    // copies of `coverage` around each texel laid over one another would ink it, with a clear
    // border of `border` texels about it; `out` is (width + 2 border) x (height + 2 border).
    static void Outline(const uint8_t* coverage, int width, int height, float radius,
                        std::vector<uint8_t>& out, int& border);
    // The cache variant of an outline `width` pixels wide around a line drawn at `scale`: its
    // radius in eighths of a texel.
    static int OutlineVariant(float width, float scale);
    static float OutlineRadius(int variant) { return static_cast<float>(variant) / 8.0f; }

    // One line rasterised white on transparent (32-bit ARGB, the caller frees it) at a font bucket
    // size. True with a null surface for a line that inks nothing; false, logged the first few
    // times, when there is no font or SDL_ttf fails.
    static bool Rasterise(FontLibrary& fonts, std::string_view line, int bucketSize, bool bold,
                          SDL_Surface*& surface, int& width, int& height);

private:
    std::vector<std::string_view> m_lines;
    std::string m_text; // one line, zero-terminated for SDL_ttf
    int m_bucket = 0;
    float m_scale = 1.0f;
    bool m_exact = true;
    float m_lineSkip = 0.0f;
    float m_top = 0.0f;
    float m_x = 0.0f;
    HAlign m_hAlign = HAlign::Left;
};

} // namespace kast
