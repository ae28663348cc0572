#include "platform/render/text_texture_cache.h"

#include "platform/core/log.h"
#include "platform/render/text_block.h"

#include <SDL.h>

namespace kast {

bool TextTextureCache::Traits::Make(TextTextureCache& self, std::string_view text, int bucketSize, bool bold,
                                    Line& out) {
    SDL_Surface* surface = nullptr;
    if (!TextBlock::Rasterise(self.m_fonts, text, bucketSize, bold, surface, out.width, out.height)) {
        return false;
    }
    if (surface == nullptr) {
        return true; // nothing to ink
    }
    out.texture = SDL_CreateTextureFromSurface(self.m_renderer, surface);
    SDL_FreeSurface(surface);
    if (out.texture == nullptr) {
        log::Error("text \"", text, "\" could not become a texture: ", SDL_GetError());
        return false;
    }
    SDL_SetTextureScaleMode(out.texture, SDL_ScaleModeLinear);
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
