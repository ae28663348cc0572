#pragma once

#include "platform/audio/audio_backend.h"

#include <memory>
#include <string>

namespace kast {

class AudioLibrary;

// The game's way to the sound output and to the clips made at start-up. Until something else is
// chosen the output is a null backend, so tests and tools are silent and record what they play.
class Audio {
public:
    // Makes `backend` the output; nullptr puts a fresh null backend in. Voices already playing on
    // the previous backend stay there (their sources still steer them) until it is released.
    static void Use(std::shared_ptr<AudioBackend> backend);
    static AudioBackend& Backend();
    static std::shared_ptr<AudioBackend> SharedBackend();

    // Opens the sound device and uses it; with no device, says so in the log and uses a null
    // backend instead. Returns the backend now in use.
    static AudioBackend& UseDeviceOrNull();

    // The clips the game plays, found by name; an empty library until one is given.
    static void UseLibrary(std::shared_ptr<AudioLibrary> library);
    static AudioLibrary& Library();
    // The clips of a recipes file: those already in use when they came from the same file (the
    // level tool loads them once, before its plays fork), else loaded with the clips kept in
    // `cachePath` (see AudioLibrary::LoadFile).
    static void UseRecipes(const std::string& recipesPath, const std::string& cachePath);
};

} // namespace kast
