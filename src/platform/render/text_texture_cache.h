#pragma once

#include "platform/render/text_line_cache.h"

#include <cstddef>
#include <string_view>

struct SDL_Renderer;
struct SDL_Texture;

namespace kast {

class FontLibrary;

// Lines of text rasterised once into white textures of an SDL renderer and tinted when drawn, so
// a label redrawn every frame costs one texture copy.
class TextTextureCache {
public:
    struct Line {
        SDL_Texture* texture = nullptr; // null for a line that renders no pixels (only spaces)
        int width = 0;                  // pixels at the bucket size
        int height = 0;
        int border = 0;                 // an outline's clear margin about the line, in texels
        size_t bytes = 0;
    };

    // Textures are made on `renderer`, which must outlive the cache.
    TextTextureCache(SDL_Renderer* renderer, FontLibrary& fonts, size_t maxEntries = 512,
                     size_t maxBytes = size_t{48} << 20)
        : m_renderer(renderer), m_fonts(fonts), m_lines(*this, maxEntries, maxBytes) {}

    // The line at a font bucket size; nullptr when no font is available or SDL fails. Variant 0 is
    // the line, another its outline (TextBlock::OutlineVariant).
    const Line* Get(std::string_view line, int bucketSize, bool bold, int variant = 0) {
        return m_lines.Get(line, bucketSize, bold, variant);
    }
    // Drops every texture (after the renderer lost them, or to free memory).
    void Clear() { m_lines.Clear(); }
    size_t Entries() const { return m_lines.Entries(); }
    size_t Bytes() const { return m_lines.Bytes(); }

private:
    struct Traits {
        static bool Make(TextTextureCache& self, std::string_view text, int bucketSize, bool bold, int variant,
                         Line& out);
        static void Release(TextTextureCache& self, Line& line);
    };

    SDL_Renderer* m_renderer;
    FontLibrary& m_fonts;
    TextLineCache<Line, TextTextureCache, Traits> m_lines;
};

} // namespace kast
