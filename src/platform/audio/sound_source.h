#pragma once

#include <string>

#include "platform/audio/audio_source.h"
#include "platform/core/component.h"

namespace kast {

// A clip named in content ("acWin"), found in the audio library the first time it is used.
struct SoundClip {
    std::string name;

    // Null when the name is empty or the library has no such clip (logged once by the library).
    const AudioClipRef& Get() const;
    explicit operator bool() const { return Get() != nullptr; }

private:
    mutable AudioClipRef m_clip;
    mutable std::string m_resolvedFor;
};

// An audio source on a scene object: the effects source and the music source of the sound
// player are two of these.
class SoundSource : public Component {
public:
    SoundClip clip;
    float volume = 1.0f;
    bool loop = false;
    bool mute = false;
    bool playOnAwake = false;

    AudioSource& source() { return m_source; }
    void Play();
    void Pause() { m_source.Pause(); }
    void UnPause() { m_source.UnPause(); }
    void Stop() { m_source.Stop(); }
    void PlayOneShot(const SoundClip& oneShot, float scale = 1.0f);
    void SetClip(const SoundClip& c) { clip = c; }
    void SetMute(bool m);
    bool isPlaying() const { return m_source.IsPlaying(); }

    void Describe(Fields& f) override;
    void Awake() override;
    void Update(float dt) override;

private:
    AudioSource m_source;
};

} // namespace kast
