/*
 * Makes and releases the SDL textures that the line cache keeps. On a cache miss Make has
 * TextBlock rasterise the line; variant 0 uploads that surface directly, while a higher variant
 * takes its alpha, widens it into an outline and uploads that. Both kinds are white, so a draw can
 * tint them. Make also frees the surface Rasterise hands it, on failure as well as on success.
 */
#include "platform/render/text_texture_cache.h"

#include "platform/core/log.h"
#include "platform/render/text_block.h"

#include <SDL.h>
#include <vector>

namespace kast {

namespace {
// A white texture whose alpha is `coverage`, width x height.
SDL_Texture* CoverageTexture(SDL_Renderer* renderer, const std::vector<uint8_t>& coverage, int width, int height) {
    std::vector<uint32_t> pixels(coverage.size());
    for (size_t i = 0; i < coverage.size(); ++i) {
        // Alpha is the top byte in ARGB8888, so coverage 128 becomes 0x80FFFFFF. Clear texels stay
        // white too, which keeps linear filtering from darkening the edges.
        pixels[i] = (static_cast<uint32_t>(coverage[i]) << 24) | 0x00FFFFFFu;
    }
    SDL_Texture* texture =
        SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, width, height);
    if (texture != nullptr) {
        SDL_UpdateTexture(texture, nullptr, pixels.data(), width * 4);
        SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
    }
    return texture;
}
} // namespace

bool TextTextureCache::Traits::Make(TextTextureCache& self, std::string_view text, int bucketSize, bool bold,
                                    int variant, Line& out) {
    SDL_Surface* surface = nullptr;
    if (!TextBlock::Rasterise(self.m_fonts, text, bucketSize, bold, surface, out.width, out.height)) {
        return false;
    }
    // Success with a null texture lets the cache keep a blank line at zero bytes, so it is not
    // rasterised on each draw.
    if (surface == nullptr) {
        return true; // nothing to ink
    }
    if (variant > 0) {
        // The outline is made from the line's own coverage, its alpha.
        SDL_Surface* argb = SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_ARGB8888, 0);
        SDL_FreeSurface(surface);
        if (argb == nullptr) {
            return false;
        }
        std::vector<uint8_t> coverage(static_cast<size_t>(argb->w) * static_cast<size_t>(argb->h));
        for (int y = 0; y < argb->h; ++y) {
            // Surface rows are stepped by pitch, which may exceed w * 4, while the coverage array
            // is packed.
            const auto* row = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(argb->pixels) +
                                                                static_cast<ptrdiff_t>(y) * argb->pitch);
            for (int x = 0; x < argb->w; ++x) {
                coverage[static_cast<size_t>(y) * static_cast<size_t>(argb->w) + static_cast<size_t>(x)] =
                    static_cast<uint8_t>(row[x] >> 24);
            }
        }
        std::vector<uint8_t> outline;
        // Variant 12 means a radius of 1.5 texels, for which Outline reports a border of 3.
        TextBlock::Outline(coverage.data(), argb->w, argb->h, TextBlock::OutlineRadius(variant), outline, out.border);
        out.width = argb->w + 2 * out.border;
        out.height = argb->h + 2 * out.border;
        SDL_FreeSurface(argb);
        out.texture = CoverageTexture(self.m_renderer, outline, out.width, out.height);
    } else {
        out.texture = SDL_CreateTextureFromSurface(self.m_renderer, surface);
        SDL_FreeSurface(surface);
    }
    // A false result is not cached, so the next Get for this line tries again.
    if (out.texture == nullptr) {
        log::Error("text \"", text, "\" could not become a texture: ", SDL_GetError());
        return false;
    }
    SDL_SetTextureScaleMode(out.texture, SDL_ScaleModeLinear);
    // Four bytes per texel count against the cache's byte budget: a 200 x 40 line costs 32000.
    out.bytes = static_cast<size_t>(out.width) * static_cast<size_t>(out.height) * 4;
    return true;
}

void TextTextureCache::Traits::Release(TextTextureCache& /*self*/, Line& line) {
    if (line.texture != nullptr) {
        SDL_DestroyTexture(line.texture);
        line.texture = nullptr;
    }
}

} // namespace kast
