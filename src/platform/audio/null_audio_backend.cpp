/*
 * Plays voices with no sound device, running the same AudioMixer and logging what happens as
 * events. Time moves only when Update or Render is called: Update advances the voices silently by
 * game time, Render mixes real samples, and both move the clock that stamps the events. Changes
 * are logged only for live voices, with the settings the mixer actually holds.
 */
#include "platform/audio/null_audio_backend.h"

#include <algorithm>
#include <cmath>

namespace kast {

bool NullAudioBackend::Open() {
    m_open = true;
    return true;
}

void NullAudioBackend::Close() {
    m_mixer.StopAll();
    // StopAll only marks the voices; one frame of Advance removes them, and 0 frames would return
    // before doing so. No Stop events are recorded for them.
    m_mixer.Advance(1);
    m_open = false;
}

void NullAudioBackend::Record(AudioEvent::Kind kind, VoiceId voice, const AudioClip* clip, float volume,
                              bool loop) {
    if (!m_recording) {
        return;
    }
    AudioEvent e;
    e.kind = kind;
    // The name is copied, so an event stays readable after its clip is gone.
    e.clip = clip != nullptr ? clip->name : std::string();
    e.volume = volume;
    e.loop = loop;
    e.voice = voice;
    e.order = m_events.size();
    e.time = m_time;
    m_events.push_back(std::move(e));
}

// Records a change to a live voice with the clip and settings it has after the change.
void NullAudioBackend::RecordChange(AudioEvent::Kind kind, VoiceId voice) {
    const VoiceSettings* s = m_mixer.SettingsOf(voice);
    if (s != nullptr) {
        Record(kind, voice, m_mixer.ClipOf(voice), s->volume, s->loop);
    }
}

VoiceId NullAudioBackend::StartVoice(const AudioClipRef& clip, const VoiceSettings& settings) {
    VoiceId id = m_mixer.Start(clip, settings);
    if (id != kNoVoice) {
        RecordChange(settings.oneShot ? AudioEvent::Kind::OneShot : AudioEvent::Kind::Play, id);
    }
    return id;
}

void NullAudioBackend::StopVoice(VoiceId voice) {
    // Recorded before the stop, because the mixer no longer finds the voice afterwards. A second
    // stop of the same voice therefore records nothing.
    RecordChange(AudioEvent::Kind::Stop, voice);
    m_mixer.Stop(voice);
}

void NullAudioBackend::SetVoicePaused(VoiceId voice, bool paused) {
    VoiceState state = m_mixer.Query(voice);
    // Only a real change is passed on and recorded, so pausing a paused voice leaves no second
    // event.
    if (state.active && state.paused != paused) {
        m_mixer.SetPaused(voice, paused);
        RecordChange(paused ? AudioEvent::Kind::Pause : AudioEvent::Kind::UnPause, voice);
    }
}

void NullAudioBackend::SetVoiceMuted(VoiceId voice, bool muted) {
    const VoiceSettings* s = m_mixer.SettingsOf(voice);
    if (s != nullptr && s->muted != muted) {
        m_mixer.SetMuted(voice, muted);
        RecordChange(muted ? AudioEvent::Kind::Mute : AudioEvent::Kind::Unmute, voice);
    }
}

void NullAudioBackend::SetVoiceVolume(VoiceId voice, float volume) {
    const VoiceSettings* s = m_mixer.SettingsOf(voice);
    // Compared after clamping, as the mixer stores it: asking for 1.5 on a voice already at 1 is
    // no change and records nothing.
    if (s != nullptr && s->volume != std::clamp(volume, 0.0f, 1.0f)) {
        m_mixer.SetVolume(voice, volume);
        RecordChange(AudioEvent::Kind::Volume, voice);
    }
}

void NullAudioBackend::SetVoiceLoop(VoiceId voice, bool loop) {
    // This makes no event of its own, but later events of the voice carry the new loop value.
    m_mixer.SetLoop(voice, loop);
}

VoiceState NullAudioBackend::QueryVoice(VoiceId voice) const {
    return m_mixer.Query(voice);
}

void NullAudioBackend::AdvanceFrames(int frames) {
    m_time += static_cast<double>(frames) / AudioClip::kSampleRate;
}

void NullAudioBackend::Update(float dt) {
    if (dt <= 0.0f || AllPaused()) {
        return;
    }
    // Game frames are not whole numbers of samples; carry the remainder so time does not drift.
    m_pendingFrames += static_cast<double>(dt) * AudioClip::kSampleRate;
    // If each update is worth 735.5 frames, the first moves 735 and keeps 0.5, and the second
    // moves 736.
    int frames = static_cast<int>(std::floor(m_pendingFrames));
    m_pendingFrames -= frames;
    m_mixer.Advance(frames);
    AdvanceFrames(frames);
}

void NullAudioBackend::Render(float* out, int frames) {
    m_mixer.Mix(out, frames);
    // Render leaves the remainder kept by Update alone and, unlike Update, does not ask AllPaused.
    AdvanceFrames(frames);
}

std::vector<float> NullAudioBackend::Render(int frames) {
    std::vector<float> out(2 * static_cast<std::size_t>(std::max(frames, 0)));
    Render(out.data(), frames);
    return out;
}

// Names come in event order with repeats kept; nothing is listed for sounds started while
// recording was off.
std::vector<std::string> NullAudioBackend::Played() const {
    std::vector<std::string> names;
    for (const AudioEvent& e : m_events) {
        if (e.kind == AudioEvent::Kind::OneShot || e.kind == AudioEvent::Kind::Play) {
            names.push_back(e.clip);
        }
    }
    return names;
}

int NullAudioBackend::CountPlayed(std::string_view clip) const {
    return static_cast<int>(std::count_if(m_events.begin(), m_events.end(), [&](const AudioEvent& e) {
        return (e.kind == AudioEvent::Kind::OneShot || e.kind == AudioEvent::Kind::Play) && e.clip == clip;
    }));
}

} // namespace kast
