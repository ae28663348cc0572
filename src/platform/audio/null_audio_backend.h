#pragma once

#include "platform/audio/audio_backend.h"

#include <cstddef>
#include <string>
#include <vector>

namespace kast {

// One thing the game asked of the sound output, as recorded by the null backend.
struct AudioEvent {
    enum class Kind { OneShot, Play, Stop, Pause, UnPause, Mute, Unmute, Volume };

    Kind kind = Kind::Play;
    std::string clip;    // the clip's name
    float volume = 1.0f; // the voice's volume after the call
    bool loop = false;
    VoiceId voice = kNoVoice;
    std::size_t order = 0; // 0, 1, 2, ... in the order of the calls
    double time = 0.0;     // seconds of playback (game time passed to Update) at the call
};

// Plays nothing aloud: keeps every voice's place in time as the game's clock runs, and records
// every call so tests can check what the game played, in which order, how loud, and what it
// paused or muted. Render() mixes like a device would, for tests that listen to the output.
class NullAudioBackend final : public AudioBackend {
public:
    // A backend that does not record (`recording` false) is the silent output of a game with no
    // sound device, which would otherwise keep a record of every sound for as long as it plays.
    explicit NullAudioBackend(bool recording = true) : m_recording(recording) {}

    std::string_view Name() const override { return "null"; }
    bool Open() override;
    void Close() override;
    bool IsOpen() const override { return m_open; }
    void Update(float dt) override;

    VoiceId StartVoice(const AudioClipRef& clip, const VoiceSettings& settings) override;
    void StopVoice(VoiceId voice) override;
    void SetVoicePaused(VoiceId voice, bool paused) override;
    void SetVoiceMuted(VoiceId voice, bool muted) override;
    void SetVoiceVolume(VoiceId voice, float volume) override;
    void SetVoiceLoop(VoiceId voice, bool loop) override;
    VoiceState QueryVoice(VoiceId voice) const override;

    // Mixes the next `frames` stereo frames into `out` (2 * frames floats) and moves time on.
    void Render(float* out, int frames);
    std::vector<float> Render(int frames);

    const std::vector<AudioEvent>& Events() const { return m_events; }
    void ClearEvents() { m_events.clear(); }
    // Names of the clips started (one-shots and source plays), in order.
    std::vector<std::string> Played() const;
    int CountPlayed(std::string_view clip) const;
    int ActiveVoices() const { return m_mixer.ActiveCount(); }
    double Time() const { return m_time; }

private:
    void Record(AudioEvent::Kind kind, VoiceId voice, const AudioClip* clip, float volume, bool loop);
    void RecordChange(AudioEvent::Kind kind, VoiceId voice);
    void AdvanceFrames(int frames);

    AudioMixer m_mixer;
    std::vector<AudioEvent> m_events;
    bool m_recording = true;
    bool m_open = false;
    double m_time = 0.0;
    double m_pendingFrames = 0.0; // frames of game time not yet whole
};

} // namespace kast
