#include "platform/render/text_texture_cache.h"

#include "platform/core/log.h"
#include "platform/render/font_library.h"

#include <SDL.h>
#include <SDL_ttf.h>

namespace kast {

namespace {
constexpr int kMaxReportedFailures = 5;
} // namespace

TextTextureCache::TextTextureCache(SDL_Renderer* renderer, FontLibrary& fonts, size_t maxEntries,
                                   size_t maxBytes)
    : m_renderer(renderer), m_fonts(fonts), m_maxEntries(maxEntries > 0 ? maxEntries : 1),
      m_maxBytes(maxBytes) {}

TextTextureCache::~TextTextureCache() {
    Clear();
}

void TextTextureCache::Clear() {
    for (Entry& entry : m_entries) {
        if (entry.line.texture != nullptr) {
            SDL_DestroyTexture(entry.line.texture);
        }
    }
    m_entries.clear();
    m_index.clear();
    m_bytes = 0;
}

void TextTextureCache::Evict() {
    // The newest entry stays even when it alone is over the byte budget.
    while (m_entries.size() > 1 && (m_entries.size() > m_maxEntries || m_bytes > m_maxBytes)) {
        Entry& last = m_entries.back();
        if (last.line.texture != nullptr) {
            SDL_DestroyTexture(last.line.texture);
        }
        m_bytes -= last.line.bytes;
        m_index.erase(last.key);
        m_entries.pop_back();
    }
}

const TextTextureCache::Line* TextTextureCache::Get(std::string_view line, int bucketSize, bool bold) {
    m_key.clear();
    m_key += std::to_string(bucketSize);
    m_key += bold ? 'b' : 'r';
    m_key += line;
    if (auto found = m_index.find(m_key); found != m_index.end()) {
        m_entries.splice(m_entries.begin(), m_entries, found->second);
        return &found->second->line;
    }

    TTF_Font* font = m_fonts.Get(bucketSize, bold);
    if (font == nullptr) {
        return nullptr;
    }
    Line made;
    std::string text(line);
    if (TTF_SizeUTF8(font, text.c_str(), &made.width, &made.height) != 0) {
        made.width = 0;
        made.height = TTF_FontHeight(font);
    }
    if (made.width > 0) {
        SDL_Surface* surface = TTF_RenderUTF8_Blended(font, text.c_str(), SDL_Color{255, 255, 255, 255});
        if (surface != nullptr) {
            made.texture = SDL_CreateTextureFromSurface(m_renderer, surface);
            made.width = surface->w;
            made.height = surface->h;
            SDL_FreeSurface(surface);
        }
        if (made.texture == nullptr) {
            if (m_failures++ < kMaxReportedFailures) {
                log::Error("text \"", line, "\" could not be rasterised: ", SDL_GetError());
            }
            return nullptr;
        }
        SDL_SetTextureScaleMode(made.texture, SDL_ScaleModeLinear);
        made.bytes = static_cast<size_t>(made.width) * static_cast<size_t>(made.height) * 4;
    }

    m_entries.push_front({m_key, made});
    m_index.emplace(m_key, m_entries.begin());
    m_bytes += made.bytes;
    Evict();
    return &m_entries.front().line;
}

} // namespace kast
