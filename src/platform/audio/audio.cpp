/*
 * Holds the one sound backend and the one clip library that the game uses, and lets either be
 * replaced. Both live in function-local statics, built on first use, so code running during static
 * initialisation can reach them too.
 */
#include "platform/audio/audio.h"

#include "platform/audio/audio_library.h"
#include "platform/audio/null_audio_backend.h"
#include "platform/audio/sdl_audio_backend.h"
#include "platform/core/log.h"

namespace kast {

namespace {
std::shared_ptr<AudioBackend>& CurrentBackend() {
    static std::shared_ptr<AudioBackend> backend = std::make_shared<NullAudioBackend>(false);
    return backend;
}

std::shared_ptr<AudioLibrary>& CurrentLibrary() {
    static std::shared_ptr<AudioLibrary> library = std::make_shared<AudioLibrary>();
    return library;
}
} // namespace

void Audio::Use(std::shared_ptr<AudioBackend> backend) {
    // The slot is never left null, which lets Backend dereference it without a check.
    CurrentBackend() = backend ? std::move(backend) : std::make_shared<NullAudioBackend>(false);
}

AudioBackend& Audio::Backend() {
    // The reference lasts only as long as something owns the backend; code that must keep it
    // across a call to Use should hold SharedBackend instead.
    return *CurrentBackend();
}

std::shared_ptr<AudioBackend> Audio::SharedBackend() {
    return CurrentBackend();
}

AudioBackend& Audio::UseDeviceOrNull() {
    auto device = std::make_shared<SdlAudioBackend>();
    if (device->Open()) {
        Use(device);
    } else {
        log::Warning("audio: no sound device, the game plays silently");
        auto silent = std::make_shared<NullAudioBackend>(false);
        silent->Open();
        Use(silent);
    }
    return Backend();
}

void Audio::UseLibrary(std::shared_ptr<AudioLibrary> library) {
    CurrentLibrary() = library ? std::move(library) : std::make_shared<AudioLibrary>();
}

AudioLibrary& Audio::Library() {
    return *CurrentLibrary();
}

void Audio::UseRecipes(const std::string& recipesPath, const std::string& cachePath) {
    // An empty library does not count as loaded, so the file is tried again.
    if (Library().source() == recipesPath && Library().Count() > 0) {
        return;
    }
    auto library = std::make_shared<AudioLibrary>();
    // The result is not checked: after a failed load the new library goes in empty, and Find then
    // logs a warning and returns null.
    library->LoadFile(recipesPath, cachePath);
    UseLibrary(std::move(library));
}

} // namespace kast
