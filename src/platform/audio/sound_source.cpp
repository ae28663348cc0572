/*
 * Carries the plain fields of a SoundSource over to the AudioSource that plays: Awake sets them
 * and may start the clip, and Update passes on later changes.
 */
#include "platform/audio/sound_source.h"

#include "platform/audio/audio.h"
#include "platform/audio/audio_library.h"
#include "platform/core/fields.h"

namespace kast {

const AudioClipRef& SoundClip::Get() const {
    // Comparing names means a renamed clip is looked up again, while a failed lookup is not
    // repeated.
    if (m_resolvedFor != name) {
        m_resolvedFor = name;
        m_clip = name.empty() ? nullptr : Audio::Library().Find(name);
    }
    return m_clip;
}

void SoundSource::Describe(Fields& f) {
    f("clip", clip.name);
    f("volume", volume);
    f("loop", loop);
    f("mute", mute);
    f("playOnAwake", playOnAwake);
}

void SoundSource::Awake() {
    m_source.SetVolume(volume);
    m_source.SetLoop(loop);
    m_source.SetMute(mute);
    if (playOnAwake) {
        Play();
    }
}

void SoundSource::Update(float /*dt*/) {
    // Fields set by game code reach the source each frame.
    if (m_source.Volume() != volume) {
        m_source.SetVolume(volume);
    }
    if (m_source.Loop() != loop) {
        m_source.SetLoop(loop);
    }
    if (m_source.Mute() != mute) {
        m_source.SetMute(mute);
    }
}

void SoundSource::Play() {
    // Update does not carry the clip over, so a new one takes effect here; loop may have changed
    // since the last Update.
    m_source.SetClip(clip.Get());
    m_source.SetLoop(loop);
    m_source.Play();
}

void SoundSource::SetMute(bool m) {
    mute = m;
    m_source.SetMute(m);
}

void SoundSource::PlayOneShot(const SoundClip& oneShot, float scale) {
    if (const AudioClipRef& c = oneShot.Get()) {
        m_source.PlayOneShot(c, scale);
    }
}

} // namespace kast
