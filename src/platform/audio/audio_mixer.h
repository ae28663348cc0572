#pragma once

#include "platform/audio/audio_clip.h"

#include <cstdint>
#include <vector>

namespace kast {

using VoiceId = std::uint32_t; // names one playing clip in a backend; 0 is none
inline constexpr VoiceId kNoVoice = 0;

// How a clip starts playing.
struct VoiceSettings {
    float volume = 1.0f; // linear gain, 0..1
    bool loop = false;
    bool muted = false;   // a muted voice keeps its place in the clip, silently
    bool oneShot = false; // a fire-and-forget effect rather than a source's own clip
};

// What a backend knows about one voice.
struct VoiceState {
    bool active = false; // started and neither stopped nor run to its end (a paused voice is active)
    bool paused = false;
    float time = 0.0f; // seconds into the clip
};

// Sums the playing voices into a stereo stream. Not thread-safe: a backend that mixes on the audio
// device's thread holds its lock around every call. Gain changes (mute, pause, stop, volume) ramp
// over about 6 ms so they never click.
class AudioMixer {
public:
    static constexpr int kMaxVoices = 32; // past this the oldest one-shot gives way

    VoiceId Start(const AudioClipRef& clip, const VoiceSettings& settings);
    void Stop(VoiceId id);
    void StopAll();
    void SetPaused(VoiceId id, bool paused);
    void SetMuted(VoiceId id, bool muted);
    void SetVolume(VoiceId id, float volume);
    void SetLoop(VoiceId id, bool loop);
    VoiceState Query(VoiceId id) const;
    const AudioClip* ClipOf(VoiceId id) const;         // nullptr for a voice that is no longer active
    const VoiceSettings* SettingsOf(VoiceId id) const; // likewise
    int ActiveCount() const;

    // Writes `frames` interleaved stereo frames (left, right) to `out`, every sample within -1..1.
    void Mix(float* out, int frames);
    // Moves every voice on by `frames` without producing sound, as a headless run needs.
    void Advance(int frames);

    // Passes |x| <= 0.8 unchanged and bends louder samples smoothly towards 1, which they never pass.
    static float SoftLimit(float x);

private:
    struct Voice {
        VoiceId id = kNoVoice;
        AudioClipRef clip;
        VoiceSettings settings;
        bool paused = false;
        bool stopping = false; // fading out, then removed; no longer visible to callers
        bool finished = false;
        float gain = 0.0f;        // current, ramping towards Target()
        std::size_t position = 0; // frame
        float Target() const { return (paused || stopping || settings.muted) ? 0.0f : settings.volume; }
    };

    Voice* Find(VoiceId id);
    const Voice* Find(VoiceId id) const;
    void MakeRoom();
    void RemoveFinished();

    std::vector<Voice> m_voices;
    VoiceId m_nextId = 1;
};

} // namespace kast
