#pragma once

#include "platform/audio/audio_backend.h"

#include <cstdint>

namespace kast {

// Plays through the system's sound device: SDL pulls float stereo at 44100 Hz from a callback on
// its own thread, which mixes every voice. Each call from the game holds the device lock, so the
// mixer never sees a half-made change.
class SdlAudioBackend final : public AudioBackend {
public:
    SdlAudioBackend() = default;
    SdlAudioBackend(const SdlAudioBackend&) = delete;
    SdlAudioBackend& operator=(const SdlAudioBackend&) = delete;
    ~SdlAudioBackend() override;

    std::string_view Name() const override { return "sdl"; }
    // Starts SDL's audio and opens the default device; false, with a log line, when either fails.
    bool Open() override;
    void Close() override;
    bool IsOpen() const override { return m_device != 0; }
    // Stops the device pulling sound; every voice resumes where it was.
    void SetAllPaused(bool paused) override;

    VoiceId StartVoice(const AudioClipRef& clip, const VoiceSettings& settings) override;
    void StopVoice(VoiceId voice) override;
    void SetVoicePaused(VoiceId voice, bool paused) override;
    void SetVoiceMuted(VoiceId voice, bool muted) override;
    void SetVoiceVolume(VoiceId voice, float volume) override;
    void SetVoiceLoop(VoiceId voice, bool loop) override;
    VoiceState QueryVoice(VoiceId voice) const override;

private:
    class Lock;
    static void Callback(void* self, std::uint8_t* stream, int bytes);

    AudioMixer m_mixer;
    std::uint32_t m_device = 0; // SDL_AudioDeviceID; 0 while closed
};

} // namespace kast
