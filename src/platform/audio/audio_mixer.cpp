/*
 * Keeps a list of voices in the order they started and turns them into one stereo stream. Start
 * adds a voice and returns its id; the setters only change its flags and settings, which take
 * effect when Mix or Advance next runs. Mix ramps the gain and produces samples, while Advance
 * only moves positions. Both remove ended voices, so an id can go stale between calls and then
 * finds nothing.
 */
#include "platform/audio/audio_mixer.h"

#include "platform/core/log.h"

#include <algorithm>
#include <cmath>

namespace kast {

namespace {
constexpr float kRampStep = 1.0f / 256.0f; // gain change per frame: silence to full in ~6 ms
constexpr float kKnee = 0.8f;
} // namespace

float AudioMixer::SoftLimit(float x) {
    float a = std::fabs(x);
    if (a <= kKnee) {
        return x;
    }
    // tanh has slope 1 at 0, so the curve leaves the knee without a corner. An input of 0.9 gives
    // 0.8 + 0.2 * tanh(0.5), about 0.892.
    float bent = kKnee + (1.0f - kKnee) * std::tanh((a - kKnee) / (1.0f - kKnee));
    return std::copysign(std::min(bent, 1.0f), x);
}

AudioMixer::Voice* AudioMixer::Find(VoiceId id) {
    for (Voice& v : m_voices) {
        // A stopping voice may still be heard but is already gone for callers, so a late SetVolume
        // on its id does nothing. kNoVoice never matches, since Start does not give out 0.
        if (v.id == id && !v.stopping && !v.finished) {
            return &v;
        }
    }
    return nullptr;
}

const AudioMixer::Voice* AudioMixer::Find(VoiceId id) const {
    return const_cast<AudioMixer*>(this)->Find(id);
}

void AudioMixer::MakeRoom() {
    auto live = [](const Voice& v) { return !v.stopping && !v.finished; };
    if (std::count_if(m_voices.begin(), m_voices.end(), live) < kMaxVoices) {
        return;
    }
    // The oldest effect has mostly rung out; a source's own clip (music) is kept if at all possible.
    auto oldest = std::find_if(m_voices.begin(), m_voices.end(),
                               [&](const Voice& v) { return live(v) && v.settings.oneShot; });
    if (oldest == m_voices.end()) {
        oldest = std::find_if(m_voices.begin(), m_voices.end(), live);
    }
    oldest->stopping = true;
    // Fading voices still cost a little; never let them pile up without bound.
    if (m_voices.size() >= 2 * static_cast<std::size_t>(kMaxVoices)) {
        // This one is cut off before its fade is over. One is sure to be found, as a voice was
        // marked stopping just above.
        auto fading =
            std::find_if(m_voices.begin(), m_voices.end(), [](const Voice& v) { return v.stopping; });
        fading->finished = true;
        RemoveFinished();
    }
}

VoiceId AudioMixer::Start(const AudioClipRef& clip, const VoiceSettings& settings) {
    // Mix reads a frame before it checks for the end, so an empty clip must not become a voice.
    // Its sample indexing knows only one or two channels.
    if (!clip || clip->FrameCount() == 0 || (clip->channels != 1 && clip->channels != 2)) {
        return kNoVoice;
    }
    MakeRoom();
    Voice v;
    v.id = m_nextId++;
    if (m_nextId == kNoVoice) {
        m_nextId = 1;
    }
    v.clip = clip;
    v.settings = settings;
    v.settings.volume = std::clamp(settings.volume, 0.0f, 1.0f);
    v.gain = v.Target(); // clips carry their own attack, so no fade-in
    m_voices.push_back(std::move(v));
    return m_voices.back().id;
}

void AudioMixer::Stop(VoiceId id) {
    if (Voice* v = Find(id)) {
        v->stopping = true;
    }
}

void AudioMixer::StopAll() {
    for (Voice& v : m_voices) {
        v.stopping = true;
    }
}

void AudioMixer::SetPaused(VoiceId id, bool paused) {
    if (Voice* v = Find(id)) {
        v->paused = paused;
    }
}

void AudioMixer::SetMuted(VoiceId id, bool muted) {
    if (Voice* v = Find(id)) {
        v->settings.muted = muted;
    }
}

void AudioMixer::SetVolume(VoiceId id, float volume) {
    if (Voice* v = Find(id)) {
        v->settings.volume = std::clamp(volume, 0.0f, 1.0f);
    }
}

void AudioMixer::SetLoop(VoiceId id, bool loop) {
    if (Voice* v = Find(id)) {
        v->settings.loop = loop;
    }
}

VoiceState AudioMixer::Query(VoiceId id) const {
    VoiceState state;
    if (const Voice* v = Find(id)) {
        state.active = true;
        state.paused = v->paused;
        state.time = static_cast<float>(v->position) / AudioClip::kSampleRate;
    }
    return state;
}

const AudioClip* AudioMixer::ClipOf(VoiceId id) const {
    const Voice* v = Find(id);
    return v != nullptr ? v->clip.get() : nullptr;
}

// The pointer leads into the voice list, so it must not be kept across Start, Mix or Advance,
// which may move or remove the voice.
const VoiceSettings* AudioMixer::SettingsOf(VoiceId id) const {
    const Voice* v = Find(id);
    return v != nullptr ? &v->settings : nullptr;
}

int AudioMixer::ActiveCount() const {
    return static_cast<int>(std::count_if(m_voices.begin(), m_voices.end(),
                                          [](const Voice& v) { return !v.stopping && !v.finished; }));
}

// The remaining voices keep their order, on which MakeRoom depends to find the oldest.
void AudioMixer::RemoveFinished() {
    std::erase_if(m_voices, [](const Voice& v) { return v.finished; });
}

void AudioMixer::Mix(float* out, int frames) {
    std::fill(out, out + 2 * static_cast<std::size_t>(std::max(frames, 0)), 0.0f);
    for (Voice& v : m_voices) {
        const float* s = v.clip->samples.data();
        const std::size_t count = v.clip->FrameCount();
        const bool stereo = v.clip->channels == 2;
        const float target = v.Target();
        for (int f = 0; f < frames; ++f) {
            if (v.gain != target) {
                // The last step is cut to what is left, so a fade to silence ends on exactly 0, as
                // the test below needs. From 0.5 that takes 128 frames.
                v.gain += std::clamp(target - v.gain, -kRampStep, kRampStep);
            }
            // Stopping is tested before paused so that a paused voice can still be stopped and
            // removed. A muted voice passes both tests and adds zeros, which keeps its position
            // moving.
            if (v.gain == 0.0f && target == 0.0f) {
                if (v.stopping) {
                    v.finished = true;
                    break;
                }
                if (v.paused) {
                    break; // holds its place until unpaused
                }
            }
            float left = stereo ? s[2 * v.position] : s[v.position];
            float right = stereo ? s[2 * v.position + 1] : left;
            out[2 * static_cast<std::size_t>(f)] += left * v.gain;
            out[2 * static_cast<std::size_t>(f) + 1] += right * v.gain;
            if (++v.position >= count) {
                if (!v.settings.loop) {
                    v.finished = true;
                    break;
                }
                v.position = 0;
            }
        }
    }
    RemoveFinished();
    for (int i = 0; i < 2 * frames; ++i) {
        out[i] = SoftLimit(out[i]);
    }
}

void AudioMixer::Advance(int frames) {
    if (frames <= 0) {
        return;
    }
    for (Voice& v : m_voices) {
        // With no sound to click, the gain skips its ramp, and a stopping voice ends at the first
        // call with at least one frame.
        v.gain = v.Target();
        if (v.stopping) {
            v.finished = true;
            continue;
        }
        if (v.paused) {
            continue;
        }
        const std::size_t count = v.clip->FrameCount();
        v.position += static_cast<std::size_t>(frames);
        if (v.position >= count) {
            if (v.settings.loop && count > 0) {
                // One step may span several rounds of a short clip: at frame 90 of 100, moving 250
                // frames gives 340, which lands on frame 40.
                v.position %= count;
            } else {
                v.finished = true;
            }
        }
    }
    RemoveFinished();
}

} // namespace kast
