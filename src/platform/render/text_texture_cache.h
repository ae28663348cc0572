#pragma once

#include <cstddef>
#include <list>
#include <string>
#include <string_view>
#include <unordered_map>

struct SDL_Renderer;
struct SDL_Texture;

namespace kast {

class FontLibrary;

// Lines of text rasterised once into white textures and tinted when drawn, so a label redrawn
// every frame costs one texture copy. Bounded by entry count and by texture bytes; the line used
// least recently goes first.
class TextTextureCache {
public:
    struct Line {
        SDL_Texture* texture = nullptr; // null for a line that renders no pixels (only spaces)
        int width = 0;                  // pixels at the bucket size
        int height = 0;
        size_t bytes = 0;
    };

    // Textures are made on `renderer`, which must outlive the cache.
    TextTextureCache(SDL_Renderer* renderer, FontLibrary& fonts, size_t maxEntries = 512,
                     size_t maxBytes = size_t{48} << 20);
    ~TextTextureCache();
    TextTextureCache(const TextTextureCache&) = delete;
    TextTextureCache& operator=(const TextTextureCache&) = delete;

    // The line at a font bucket size; nullptr when no font is available or SDL fails.
    const Line* Get(std::string_view line, int bucketSize, bool bold);
    // Drops every texture (after the renderer lost them, or to free memory).
    void Clear();

    size_t Entries() const { return m_entries.size(); }
    size_t Bytes() const { return m_bytes; }

private:
    struct Entry {
        std::string key;
        Line line;
    };

    void Evict();

    SDL_Renderer* m_renderer;
    FontLibrary& m_fonts;
    size_t m_maxEntries;
    size_t m_maxBytes;
    size_t m_bytes = 0;
    std::list<Entry> m_entries; // most recently used at the front
    std::unordered_map<std::string, std::list<Entry>::iterator> m_index;
    std::string m_key; // reused to look lines up without allocating
    int m_failures = 0;
};

} // namespace kast
