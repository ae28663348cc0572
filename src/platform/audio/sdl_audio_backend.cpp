/*
 * Connects an AudioMixer to an SDL output device. The game's calls change voices in the mixer,
 * while SDL's thread pulls mixed frames from the same mixer through Callback; Lock keeps the two
 * apart. A non-zero device id marks the backend as open, and Close undoes both steps of Open, the
 * device first and SDL's audio subsystem after it.
 */
#include "platform/audio/sdl_audio_backend.h"

#include "platform/core/log.h"

#include <SDL.h>

namespace kast {

// Holds the device lock for one call, so the callback thread is not mixing meanwhile.
class SdlAudioBackend::Lock {
public:
    // Id 0 means no device and so no callback to keep out; the mixer is then used without a lock.
    explicit Lock(std::uint32_t device) : m_device(device) {
        if (m_device != 0) {
            SDL_LockAudioDevice(m_device);
        }
    }
    ~Lock() {
        if (m_device != 0) {
            SDL_UnlockAudioDevice(m_device);
        }
    }
    Lock(const Lock&) = delete;
    Lock& operator=(const Lock&) = delete;

private:
    std::uint32_t m_device;
};

SdlAudioBackend::~SdlAudioBackend() {
    Close();
}

void SdlAudioBackend::SetAllPaused(bool paused) {
    // Runs even with no device, because Open asks AllPaused() how the next device should start.
    AudioBackend::SetAllPaused(paused);
    if (m_device != 0) {
        SDL_PauseAudioDevice(m_device, paused ? 1 : 0);
    }
}

bool SdlAudioBackend::Open() {
    if (m_device != 0) {
        return true;
    }
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        log::Warning("audio: cannot start SDL audio: ", SDL_GetError());
        return false;
    }
    SDL_AudioSpec want{};
    want.freq = AudioClip::kSampleRate;
    want.format = AUDIO_F32SYS;
    want.channels = 2;
    want.samples = 512; // about 12 ms: effects start promptly
    want.callback = &SdlAudioBackend::Callback;
    want.userdata = this;
    SDL_AudioSpec have{};
    // No changes allowed: SDL converts to whatever the device really wants.
    SDL_AudioDeviceID device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (device == 0) {
        log::Warning("audio: cannot open a sound device: ", SDL_GetError());
        // Balances the SDL_InitSubSystem above; Close would not, since it returns early while
        // m_device is 0.
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    m_device = device;
    log::Info("audio: playing on '", SDL_GetCurrentAudioDriver(), "' at ", have.freq, " Hz");
    // SDL opens a device paused, so without this call the callback would never run.
    SDL_PauseAudioDevice(m_device, AllPaused() ? 1 : 0);
    return true;
}

void SdlAudioBackend::Close() {
    if (m_device == 0) {
        return;
    }
    SDL_CloseAudioDevice(m_device); // waits for the callback to return
    m_device = 0;
    // The callback can no longer run, so the mixer needs no lock from here on.
    m_mixer.StopAll();
    m_mixer.Advance(1);
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void SdlAudioBackend::Callback(void* self, std::uint8_t* stream, int bytes) {
    auto* backend = static_cast<SdlAudioBackend*>(self);
    // A frame is two floats, 8 bytes, so a buffer of 512 frames arrives as 4096 bytes. SDL itself
    // holds the device lock around the callback.
    int frames = bytes / static_cast<int>(2 * sizeof(float));
    backend->m_mixer.Mix(reinterpret_cast<float*>(stream), frames);
}

VoiceId SdlAudioBackend::StartVoice(const AudioClipRef& clip, const VoiceSettings& settings) {
    if (m_device == 0) {
        return kNoVoice; // nothing would ever play it on
    }
    Lock lock(m_device);
    return m_mixer.Start(clip, settings);
}

void SdlAudioBackend::StopVoice(VoiceId voice) {
    Lock lock(m_device);
    m_mixer.Stop(voice);
}

void SdlAudioBackend::SetVoicePaused(VoiceId voice, bool paused) {
    Lock lock(m_device);
    m_mixer.SetPaused(voice, paused);
}

void SdlAudioBackend::SetVoiceMuted(VoiceId voice, bool muted) {
    Lock lock(m_device);
    m_mixer.SetMuted(voice, muted);
}

void SdlAudioBackend::SetVoiceVolume(VoiceId voice, float volume) {
    Lock lock(m_device);
    m_mixer.SetVolume(voice, volume);
}

void SdlAudioBackend::SetVoiceLoop(VoiceId voice, bool loop) {
    Lock lock(m_device);
    m_mixer.SetLoop(voice, loop);
}

VoiceState SdlAudioBackend::QueryVoice(VoiceId voice) const {
    // Reading needs the lock too, as the callback works on the same voices.
    Lock lock(m_device);
    return m_mixer.Query(voice);
}

} // namespace kast
