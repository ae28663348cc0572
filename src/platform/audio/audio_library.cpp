#include "platform/audio/audio_library.h"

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

bool AudioLibrary::LoadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        log::Error("audio: cannot read sound recipes '", path, "'");
        return false;
    }
    std::ostringstream text;
    text << in.rdbuf();
    return LoadText(text.str(), path);
}

bool AudioLibrary::LoadText(std::string_view text, std::string_view source) {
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
    for (auto it = clips->begin(); it != clips->end(); ++it) {
        if (std::optional<SoundRecipe> recipe = SoundRecipe::Parse(it.key(), nlohmann::json(*it), source)) {
            recipes.push_back(std::move(*recipe));
        }
    }
    // Synthesis is pure and per clip, so it is shared out among a few threads; the music loops take
    // the longest, and start-up waits for the slowest clip rather than for them all in a row.
    std::vector<AudioClip> made(recipes.size());
    std::atomic<std::size_t> next{0};
    auto work = [&] {
        for (std::size_t i = next++; i < recipes.size(); i = next++) {
            made[i] = SoundSynth::Synthesise(recipes[i]);
        }
    };
    const std::size_t helpers =
        std::min<std::size_t>({std::max(1u, std::thread::hardware_concurrency()) - 1, 7, recipes.size()});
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
    for (AudioClip& clip : made) {
        Add(std::make_shared<const AudioClip>(std::move(clip)));
    }
    const std::size_t loaded = made.size();
    const auto ms =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - began).count();
    log::Info("audio: ", loaded, " of ", clips->size(), " clips synthesised from ", source, " in ", ms,
              " ms");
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
