#pragma once

#include "platform/audio/audio_clip.h"

#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>

namespace kast {

// Clips made from recipes, kept in a file between runs so that a start synthesises nothing: each
// clip is filed under its name with the key of the recipe it was made from (a hash of the recipe,
// the sample rate and the synthesiser's version), and a clip whose recipe changed is made again.
// A file that is missing is simply made; one that is damaged is said so in the log, ignored and
// made again. The file is written whole to a temporary name and then renamed over the old one,
// so runs starting side by side never read half a file.
class ClipCache {
public:
    explicit ClipCache(std::string path) : m_path(std::move(path)) {}

    const std::string& path() const { return m_path; }
    // Reads the file; false when there is none or it is damaged (then it holds nothing).
    bool Load();
    // The clip kept under `name` for a recipe of `key`, if there is one, handed over (it leaves
    // the cache).
    std::optional<AudioClip> Take(const std::string& name, uint64_t key);
    void Put(const AudioClip& clip, uint64_t key);
    // Writes every clip kept; false (and a log line) when the file cannot be written.
    bool Save() const;
    size_t Count() const { return m_clips.size(); }

    // The key of a recipe given as its canonical text (keys sorted, as nlohmann::json dumps it).
    static uint64_t KeyOf(const std::string& recipeText);

private:
    struct Entry {
        uint64_t key = 0;
        AudioClip clip;
    };

    std::string m_path;
    std::unordered_map<std::string, Entry> m_clips;
};

} // namespace kast
