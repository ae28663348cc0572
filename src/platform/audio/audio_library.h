#pragma once

#include "platform/audio/audio_clip.h"

#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace kast {

// Every clip of the game, synthesised from the recipes file at start-up and found by name.
// A broken recipe is reported and left out; the others load.
class AudioLibrary {
public:
    // Reads and synthesises a recipes file. False when the file cannot be read or is not JSON
    // (the library is then left as it was); true otherwise, even if some recipes were left out.
    bool LoadFile(const std::string& path);
    // The same from text; `source` names it in log lines.
    bool LoadText(std::string_view text, std::string_view source = "sounds.json");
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
};

} // namespace kast
