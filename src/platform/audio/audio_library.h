#pragma once

#include "platform/audio/audio_clip.h"

#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace kast {

class ClipCache;

// Every clip of the game, made from the recipes file at start-up and found by name. A broken
// recipe is reported and left out; the others load. Clips made once are kept in a cache file
// (in the data folder) and taken from it while their recipes stay the same.
class AudioLibrary {
public:
    // Reads a recipes file and makes its clips, from `cachePath` where they are kept (and kept
    // there afterwards) or by synthesis; an empty `cachePath` always synthesises. False when the
    // file cannot be read or is not JSON (the library is then left as it was); true otherwise,
    // even if some recipes were left out.
    bool LoadFile(const std::string& path, const std::string& cachePath = {});
    // The same from text; `source` names it in log lines.
    bool LoadText(std::string_view text, std::string_view source = "sounds.json", ClipCache* cache = nullptr);
    // The recipes file the clips came from; empty when none was loaded.
    const std::string& source() const { return m_source; }
    // Clips made by synthesis in the last load (the rest came from the cache).
    std::size_t synthesised() const { return m_synthesised; }
    void Add(AudioClipRef clip); // replaces a clip of the same name

    // nullptr, with a log line, when there is no clip of that name.
    AudioClipRef Find(std::string_view name) const;
    bool Contains(std::string_view name) const;
    // The clips named prefix + "0", prefix + "1", ... up to the first number missing, such as the
    // variants of one sound that a caller picks from at random.
    std::vector<AudioClipRef> FindSeries(std::string_view prefix) const;
    const std::vector<std::string>& Names() const { return m_names; } // in file order
    std::size_t Count() const { return m_names.size(); }

private:
    AudioClipRef Lookup(std::string_view name) const;

    std::unordered_map<std::string, AudioClipRef> m_clips;
    std::vector<std::string> m_names;
    std::string m_source;
    std::size_t m_synthesised = 0;
};

} // namespace kast
