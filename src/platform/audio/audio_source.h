#pragma once

#include "platform/audio/audio_backend.h"

#include <memory>
#include <vector>

namespace kast {

// A place sound comes from: one clip of its own (music, a loop) that it plays, pauses and stops,
// plus any number of overlapping one-shots (effects). Volume and mute apply to all of them at
// once; muting silences without stopping, so unmuting music carries on where it would have been.
// Voices go to the backend in use when they start. A source stops its voices when destroyed.
class AudioSource {
public:
    AudioSource() = default;
    AudioSource(const AudioSource&) = delete;
    AudioSource& operator=(const AudioSource&) = delete;
    ~AudioSource();

    void SetClip(AudioClipRef clip) { m_clip = std::move(clip); } // takes effect at the next Play()
    const AudioClipRef& Clip() const { return m_clip; }
    void SetVolume(float volume); // 0..1
    float Volume() const { return m_volume; }
    void SetLoop(bool loop);
    bool Loop() const { return m_loop; }
    void SetMute(bool mute);
    bool Mute() const { return m_mute; }

    // Plays the clip from its start, replacing what the source's own clip was doing. No clip, no sound.
    void Play();
    // Pause holds the clip and the one-shots where they are; UnPause goes on from there.
    void Pause();
    void UnPause();
    // Ends the clip and the one-shots.
    void Stop();
    // Plays `clip` once on top of whatever else sounds, at `volume` times the source's volume.
    void PlayOneShot(const AudioClipRef& clip, float volume = 1.0f);

    // The source's own clip is sounding (or would be, if muted): started, not paused, not ended.
    bool IsPlaying() const;
    bool IsPaused() const;
    float Time() const; // seconds into the clip; 0 when not playing

private:
    struct OneShot {
        VoiceId voice = kNoVoice;
        float volume = 1.0f;
    };

    std::shared_ptr<AudioBackend> LiveBackend() const;
    void Forget(); // drops one-shots that have ended

    AudioClipRef m_clip;
    float m_volume = 1.0f;
    bool m_loop = false;
    bool m_mute = false;
    bool m_paused = false;
    VoiceId m_voice = kNoVoice;
    std::vector<OneShot> m_oneShots;
    std::weak_ptr<AudioBackend> m_backend; // where the voices above play
};

} // namespace kast
