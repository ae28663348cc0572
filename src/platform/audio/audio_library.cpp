#include "platform/audio/audio_library.h"

#include "platform/audio/clip_cache.h"
#include "platform/audio/sound_recipe.h"
#include "platform/audio/sound_synth.h"
#include "platform/core/json_text.h"
#include "platform/core/log.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <system_error>
#include <thread>

namespace kast {

bool AudioLibrary::LoadFile(const std::string& path, const std::string& cachePath) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        log::Error("audio: cannot read sound recipes '", path, "'");
        return false;
    }
    std::ostringstream text;
    text << in.rdbuf();
    if (cachePath.empty()) {
        return LoadText(text.str(), path);
    }
    ClipCache cache(cachePath);
    cache.Load();
    return LoadText(text.str(), path, &cache);
}

bool AudioLibrary::LoadText(std::string_view text, std::string_view source, ClipCache* cache) {
    // Start-up cost, reported in the log for whoever watches the boot time.
    const auto began = std::chrono::steady_clock::now();
    nlohmann::ordered_json root;
    if (std::string why; !ParseJsonText(text, root, why)) {
        log::Error(source, ": not valid JSON (", why, "), no sounds loaded");
        return false;
    }
    auto clips = root.is_object() ? root.find("clips") : root.end();
    if (clips == root.end() || !clips->is_object()) {
        log::Error(source, ": field 'clips' must be an object of named recipes, no sounds loaded");
        return false;
    }
    // Reading (which logs) stays on this thread; recipes are read as plain json, ordered_json only
    // keeps the file's order of clips.
    std::vector<SoundRecipe> recipes;
    std::vector<uint64_t> keys;
    for (auto it = clips->begin(); it != clips->end(); ++it) {
        const nlohmann::json recipeJson(*it);
        if (std::optional<SoundRecipe> recipe = SoundRecipe::Parse(it.key(), recipeJson, source)) {
            recipes.push_back(std::move(*recipe));
            keys.push_back(ClipCache::KeyOf(recipeJson.dump()));
        }
    }
    // Clips kept from an earlier run of the same recipes are taken as they are.
    std::vector<AudioClip> made(recipes.size());
    std::vector<std::size_t> toMake;
    for (std::size_t i = 0; i < recipes.size(); ++i) {
        std::optional<AudioClip> kept = cache != nullptr ? cache->Take(recipes[i].name, keys[i]) : std::nullopt;
        if (kept) {
            made[i] = std::move(*kept);
        } else {
            toMake.push_back(i);
        }
    }
    // Synthesis is pure and per clip, so it is shared out among a few threads; the music loops take
    // the longest, and start-up waits for the slowest clip rather than for them all in a row.
    std::atomic<std::size_t> next{0};
    auto work = [&] {
        for (std::size_t k = next++; k < toMake.size(); k = next++) {
            made[toMake[k]] = SoundSynth::Synthesise(recipes[toMake[k]]);
        }
    };
    const std::size_t helpers =
        std::min<std::size_t>({std::max(1u, std::thread::hardware_concurrency()) - 1, 7, toMake.size()});
    std::vector<std::thread> threads;
    for (std::size_t i = 0; i < helpers; ++i) {
        try {
            threads.emplace_back(work);
        } catch (const std::system_error&) {
            break; // no more threads to be had: this one does the rest
        }
    }
    work();
    for (std::thread& t : threads) {
        t.join();
    }
    if (cache != nullptr && (!toMake.empty() || cache->Count() != 0)) {
        // Kept for the next start: the clips of these recipes, and only those.
        ClipCache fresh(cache->path());
        for (std::size_t i = 0; i < made.size(); ++i) {
            fresh.Put(made[i], keys[i]);
        }
        fresh.Save();
    }
    for (AudioClip& clip : made) {
        Add(std::make_shared<const AudioClip>(std::move(clip)));
    }
    m_source = std::string(source);
    m_synthesised = toMake.size();
    const auto ms =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - began).count();
    if (cache == nullptr) {
        log::Info("audio: ", made.size(), " of ", clips->size(), " clips synthesised from ", source, " in ", ms,
                  " ms");
    } else {
        log::Info("audio: ", made.size(), " of ", clips->size(), " clips from ", source, " in ", ms, " ms: ",
                  toMake.size(), " synthesised, ", made.size() - toMake.size(), " kept in ", cache->path());
    }
    return true;
}

void AudioLibrary::Add(AudioClipRef clip) {
    if (!clip) {
        return;
    }
    auto [it, inserted] = m_clips.insert_or_assign(clip->name, clip);
    if (inserted) {
        m_names.push_back(it->first);
    }
}

AudioClipRef AudioLibrary::Lookup(std::string_view name) const {
    auto it = m_clips.find(std::string(name));
    return it == m_clips.end() ? nullptr : it->second;
}

AudioClipRef AudioLibrary::Find(std::string_view name) const {
    AudioClipRef clip = Lookup(name);
    if (!clip) {
        log::Warning("audio: no sound clip named '", name, "'");
    }
    return clip;
}

bool AudioLibrary::Contains(std::string_view name) const {
    return Lookup(name) != nullptr;
}

std::vector<AudioClipRef> AudioLibrary::FindSeries(std::string_view prefix) const {
    std::vector<AudioClipRef> series;
    for (int i = 0;; ++i) {
        AudioClipRef clip = Lookup(std::string(prefix) + std::to_string(i));
        if (!clip) {
            return series;
        }
        series.push_back(std::move(clip));
    }
}

} // namespace kast
