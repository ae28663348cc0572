/*
 * Drives a source's own clip and its one-shots through voice ids on a shared backend. Play and
 * PlayOneShot take the backend in use at that moment and remember it weakly, so a source does not
 * keep an old output alive; later calls go to the remembered one if it still exists. Ended
 * one-shots stay in the list until a later call prunes it.
 */
#include "platform/audio/audio_source.h"

#include "platform/audio/audio.h"

#include <algorithm>

namespace kast {

AudioSource::~AudioSource() {
    Stop();
}

std::shared_ptr<AudioBackend> AudioSource::LiveBackend() const {
    return m_backend.lock();
}

void AudioSource::Forget() {
    std::shared_ptr<AudioBackend> backend = LiveBackend();
    // Voice ids mean something only to the backend that gave them out, so they go when it does.
    if (!backend) {
        m_oneShots.clear();
        m_voice = kNoVoice;
        return;
    }
    std::erase_if(m_oneShots, [&](const OneShot& s) { return !backend->QueryVoice(s.voice).active; });
}

void AudioSource::SetVolume(float volume) {
    m_volume = std::clamp(volume, 0.0f, 1.0f);
    if (std::shared_ptr<AudioBackend> backend = LiveBackend()) {
        backend->SetVoiceVolume(m_voice, m_volume);
        Forget();
        for (const OneShot& s : m_oneShots) {
            // The one-shot's own volume is stored unscaled, so repeated changes do not compound:
            // one played at 0.5 gets 0.4 when the source is set to 0.8, and 0.5 again at 1.
            backend->SetVoiceVolume(s.voice, s.volume * m_volume);
        }
    }
}

void AudioSource::SetLoop(bool loop) {
    m_loop = loop;
    if (std::shared_ptr<AudioBackend> backend = LiveBackend()) {
        backend->SetVoiceLoop(m_voice, loop);
    }
}

void AudioSource::SetMute(bool mute) {
    m_mute = mute;
    if (std::shared_ptr<AudioBackend> backend = LiveBackend()) {
        backend->SetVoiceMuted(m_voice, mute);
        Forget();
        for (const OneShot& s : m_oneShots) {
            backend->SetVoiceMuted(s.voice, mute);
        }
    }
}

void AudioSource::Play() {
    std::shared_ptr<AudioBackend> backend = Audio::SharedBackend();
    if (std::shared_ptr<AudioBackend> old = LiveBackend(); old != backend) {
        // Stop must run before m_backend is replaced below, because it reaches the old voices
        // through it.
        Stop(); // the output changed: nothing of this source stays behind on the old one
    } else if (backend) {
        backend->StopVoice(m_voice);
        // Play clears m_paused, after which UnPause would return early, so one-shots held by Pause
        // have to be released here or they would stay held.
        if (m_paused) {
            Forget();
            for (const OneShot& s : m_oneShots) {
                backend->SetVoicePaused(s.voice, false);
            }
        }
    }
    m_voice = kNoVoice;
    m_paused = false;
    m_backend = backend;
    if (m_clip) {
        m_voice = backend->StartVoice(m_clip, VoiceSettings{m_volume, m_loop, m_mute, false});
    }
}

void AudioSource::Pause() {
    std::shared_ptr<AudioBackend> backend = LiveBackend();
    if (!backend) {
        return;
    }
    // This is set even when only one-shots are sounding, so that UnPause will release them. A
    // one-shot started later is not held by this pause.
    m_paused = true;
    backend->SetVoicePaused(m_voice, true);
    Forget();
    for (const OneShot& s : m_oneShots) {
        backend->SetVoicePaused(s.voice, true);
    }
}

void AudioSource::UnPause() {
    std::shared_ptr<AudioBackend> backend = LiveBackend();
    if (!backend || !m_paused) {
        return;
    }
    m_paused = false;
    backend->SetVoicePaused(m_voice, false);
    Forget();
    for (const OneShot& s : m_oneShots) {
        backend->SetVoicePaused(s.voice, false);
    }
}

void AudioSource::Stop() {
    if (std::shared_ptr<AudioBackend> backend = LiveBackend()) {
        backend->StopVoice(m_voice);
        for (const OneShot& s : m_oneShots) {
            backend->StopVoice(s.voice);
        }
    }
    m_voice = kNoVoice;
    m_paused = false;
    m_oneShots.clear();
}

void AudioSource::PlayOneShot(const AudioClipRef& clip, float volume) {
    if (!clip) {
        return;
    }
    std::shared_ptr<AudioBackend> backend = Audio::SharedBackend();
    if (std::shared_ptr<AudioBackend> old = LiveBackend(); old && old != backend) {
        Stop();
    }
    m_backend = backend;
    Forget();
    volume = std::clamp(volume, 0.0f, 1.0f);
    // The backend gets the product of both volumes, while the list below keeps the one-shot's own
    // share for SetVolume to scale again.
    VoiceId voice = backend->StartVoice(clip, VoiceSettings{volume * m_volume, false, m_mute, true});
    if (voice != kNoVoice) {
        m_oneShots.push_back({voice, volume});
    }
}

bool AudioSource::IsPlaying() const {
    std::shared_ptr<AudioBackend> backend = LiveBackend();
    if (!backend) {
        return false;
    }
    // Only the source's own clip counts here; one-shots still sounding do not make it playing.
    VoiceState state = backend->QueryVoice(m_voice);
    return state.active && !state.paused;
}

bool AudioSource::IsPaused() const {
    std::shared_ptr<AudioBackend> backend = LiveBackend();
    return backend && backend->QueryVoice(m_voice).paused;
}

float AudioSource::Time() const {
    std::shared_ptr<AudioBackend> backend = LiveBackend();
    return backend ? backend->QueryVoice(m_voice).time : 0.0f;
}

} // namespace kast
