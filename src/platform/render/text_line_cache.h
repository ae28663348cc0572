#pragma once

#include <cstddef>
#include <list>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>

namespace kast {

// Lines of text rasterised once and kept, so a label drawn every frame is rasterised once. Bounded
// by entry count and by bytes; the line used least recently goes first. `Line` is what a renderer
// keeps of a line (a texture, a mask) and has `size_t bytes`; `Traits` says how one is made and
// released:
//   static bool Make(Owner&, std::string_view text, int bucketSize, bool bold, int variant, Line& out);
//   static void Release(Owner&, Line&);
// A variant is the owner's own (a line's outline of some width); 0 is the line itself.
template <class Line, class Owner, class Traits> class TextLineCache {
public:
    explicit TextLineCache(Owner& owner, size_t maxEntries = 512, size_t maxBytes = size_t{48} << 20)
        : m_owner(owner), m_maxEntries(maxEntries > 0 ? maxEntries : 1), m_maxBytes(maxBytes) {}
    ~TextLineCache() { Clear(); }
    TextLineCache(const TextLineCache&) = delete;
    TextLineCache& operator=(const TextLineCache&) = delete;

    // The line at a font bucket size, made now if it is not kept; nullptr when it cannot be made.
    const Line* Get(std::string_view line, int bucketSize, bool bold, int variant = 0) {
        m_key.clear();
        m_key += std::to_string(bucketSize);
        m_key += bold ? 'b' : 'r';
        m_key += std::to_string(variant);
        m_key += ':';
        m_key += line;
        if (auto found = m_index.find(m_key); found != m_index.end()) {
            m_entries.splice(m_entries.begin(), m_entries, found->second);
            return &found->second->line;
        }
        Line made{};
        if (!Traits::Make(m_owner, line, bucketSize, bold, variant, made)) {
            return nullptr;
        }
        m_entries.push_front({m_key, std::move(made)});
        m_index.emplace(m_key, m_entries.begin());
        m_bytes += m_entries.front().line.bytes;
        Evict();
        return &m_entries.front().line;
    }

    // Releases every line (after the renderer lost its textures, or to free memory).
    void Clear() {
        for (Entry& entry : m_entries) {
            Traits::Release(m_owner, entry.line);
        }
        m_entries.clear();
        m_index.clear();
        m_bytes = 0;
    }

    size_t Entries() const { return m_entries.size(); }
    size_t Bytes() const { return m_bytes; }

private:
    struct Entry {
        std::string key;
        Line line;
    };

    void Evict() {
        // The newest entry stays even when it alone is over the byte budget.
        while (m_entries.size() > 1 && (m_entries.size() > m_maxEntries || m_bytes > m_maxBytes)) {
            Entry& last = m_entries.back();
            Traits::Release(m_owner, last.line);
            m_bytes -= last.line.bytes;
            m_index.erase(last.key);
            m_entries.pop_back();
        }
    }

    Owner& m_owner;
    size_t m_maxEntries;
    size_t m_maxBytes;
    size_t m_bytes = 0;
    std::list<Entry> m_entries; // most recently used at the front
    std::unordered_map<std::string, typename std::list<Entry>::iterator> m_index;
    std::string m_key; // reused to look lines up without allocating
};

} // namespace kast
