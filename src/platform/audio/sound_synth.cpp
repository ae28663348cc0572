#include "platform/audio/sound_synth.h"

#include "platform/audio/audio_mixer.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace kast {

namespace {

constexpr float kRate = static_cast<float>(AudioClip::kSampleRate);
constexpr float kTwoPi = 6.28318530717958647692f;

int Frames(float seconds) {
    return std::max(0, static_cast<int>(std::lround(seconds * kRate)));
}

float MidiToHz(float midi) {
    return 440.0f * std::exp2((midi - 69.0f) / 12.0f);
}

// Noise from a fixed seed per clip and layer, so a recipe always sounds the same.
class NoiseSource {
public:
    explicit NoiseSource(std::uint32_t seed) : m_state(seed != 0 ? seed : 0x9e3779b9u) {}

    float White() {
        m_state ^= m_state << 13;
        m_state ^= m_state >> 17;
        m_state ^= m_state << 5;
        return static_cast<float>(m_state) * (2.0f / 4294967296.0f) - 1.0f;
    }

    // Pink (-3 dB per octave) by summing filtered white noise at staggered rates.
    float Pink() {
        float w = White();
        m_b[0] = 0.99886f * m_b[0] + w * 0.0555179f;
        m_b[1] = 0.99332f * m_b[1] + w * 0.0750759f;
        m_b[2] = 0.96900f * m_b[2] + w * 0.1538520f;
        m_b[3] = 0.86650f * m_b[3] + w * 0.3104856f;
        m_b[4] = 0.55000f * m_b[4] + w * 0.5329522f;
        m_b[5] = -0.7616f * m_b[5] - w * 0.0168980f;
        float pink = m_b[0] + m_b[1] + m_b[2] + m_b[3] + m_b[4] + m_b[5] + m_b[6] + w * 0.5362f;
        m_b[6] = w * 0.115926f;
        return pink * 0.11f;
    }

private:
    std::uint32_t m_state;
    float m_b[7] = {};
};

std::uint32_t Seed(const std::string& name, std::size_t layer) {
    std::uint32_t h = 2166136261u;
    for (char c : name) {
        h = (h ^ static_cast<unsigned char>(c)) * 16777619u;
    }
    return (h ^ static_cast<std::uint32_t>(layer)) * 16777619u;
}

// sin(2 pi phase) for phase in 0..1, from a table: synthesis runs at start-up and is mostly sines.
class SineTable {
public:
    static constexpr int kSize = 4096;

    SineTable() {
        for (int i = 0; i <= kSize; ++i) {
            m_values[i] = std::sin(kTwoPi * static_cast<float>(i) / kSize);
        }
    }

    float operator()(float phase) const {
        float x = phase * kSize;
        int i = static_cast<int>(x);
        float frac = x - static_cast<float>(i);
        i &= kSize - 1;
        return m_values[i] + (m_values[i + 1] - m_values[i]) * frac;
    }

private:
    float m_values[kSize + 1];
};

const SineTable kSine;

// Smooths the corner of a square or saw wave where it jumps, so high notes do not alias harshly.
float PolyBlep(float t, float dt) {
    if (t < dt) {
        t /= dt;
        return t + t - t * t - 1.0f;
    }
    if (t > 1.0f - dt) {
        t = (t - 1.0f) / dt;
        return t * t + t + t + 1.0f;
    }
    return 0.0f;
}

// One sample of a wave at phase p (0..1) moving dt per sample.
template <SoundLayer::Wave W> float WaveAt(float p, float dt) {
    if constexpr (W == SoundLayer::Wave::Sine) {
        (void)dt;
        return kSine(p);
    } else if constexpr (W == SoundLayer::Wave::Triangle) {
        (void)dt;
        return p < 0.25f ? 4.0f * p : (p < 0.75f ? 2.0f - 4.0f * p : 4.0f * p - 4.0f);
    } else if constexpr (W == SoundLayer::Wave::Square) {
        float q = p + 0.5f;
        q -= q >= 1.0f ? 1.0f : 0.0f;
        return (p < 0.5f ? 1.0f : -1.0f) + PolyBlep(p, dt) - PolyBlep(q, dt);
    } else {
        return 2.0f * p - 1.0f - PolyBlep(p, dt);
    }
}

// Adds `n` samples of a wave at `hz` to `out`, its gain moving straight from g0 to g1.
template <SoundLayer::Wave W> void AddWave(float* out, int n, float hz, float g0, float g1, float& phase) {
    const float dt = std::min(hz / kRate, 0.5f);
    const float dg = (g1 - g0) / static_cast<float>(n);
    float g = g0;
    float p = phase;
    for (int i = 0; i < n; ++i) {
        out[i] += WaveAt<W>(p, dt) * g;
        g += dg;
        p += dt;
        p -= p >= 1.0f ? 1.0f : 0.0f;
    }
    phase = p;
}

void AddWave(SoundLayer::Wave wave, float* out, int n, float hz, float g0, float g1, float& phase) {
    switch (wave) {
    case SoundLayer::Wave::Sine:
        AddWave<SoundLayer::Wave::Sine>(out, n, hz, g0, g1, phase);
        break;
    case SoundLayer::Wave::Triangle:
        AddWave<SoundLayer::Wave::Triangle>(out, n, hz, g0, g1, phase);
        break;
    case SoundLayer::Wave::Square:
        AddWave<SoundLayer::Wave::Square>(out, n, hz, g0, g1, phase);
        break;
    case SoundLayer::Wave::Saw:
        AddWave<SoundLayer::Wave::Saw>(out, n, hz, g0, g1, phase);
        break;
    }
}

// The level of a sound that is held for `hold` seconds and then released over `release` seconds.
// Decay and release fall fast and then slowly, as struck and plucked things do.
class EnvelopeShape {
public:
    EnvelopeShape(const SoundEnvelope& e, float hold, float release)
        : m_env(e), m_hold(hold), m_release(release), m_peak(e.decay > 0.0f ? 1.0f : e.sustain),
          m_atRelease(Held(hold)) {}

    float At(float t) const {
        if (t < m_hold) {
            return Held(t);
        }
        float u = (t - m_hold) / m_release;
        return u >= 1.0f ? 0.0f : m_atRelease * (1.0f - u) * (1.0f - u);
    }

private:
    float Held(float t) const {
        if (t < m_env.attack) {
            return m_peak * t / m_env.attack;
        }
        if (t < m_env.attack + m_env.decay) {
            float u = 1.0f - (t - m_env.attack) / m_env.decay;
            return m_env.sustain + (1.0f - m_env.sustain) * u * u;
        }
        return m_env.sustain;
    }

    SoundEnvelope m_env;
    float m_hold;
    float m_release;
    float m_peak;
    float m_atRelease;
};

// Pitch wobble as a frequency factor at time t.
float VibratoFactor(const SoundVibrato& vib, float t) {
    if (vib.depth <= 0.0f || vib.rate <= 0.0f) {
        return 1.0f;
    }
    float turns = vib.rate * t;
    return std::exp2(vib.depth / 12.0f * kSine(turns - std::floor(turns)));
}

// Envelope, pitch sweep and vibrato change slowly, so they are worked out once per block of
// samples (0.7 ms) and the gain is drawn straight between blocks; only the wave itself is per sample.
constexpr int kBlock = 32;

struct Voice {
    SoundLayer::Wave wave = SoundLayer::Wave::Sine;
    float hz = 440.0f;
    float sweep = 1.0f; // frequency factor per sample
    float level = 1.0f;
    float clock = 0.0f; // seconds into the layer at the voice's first sample, for the vibrato
};

void RenderVoice(const Voice& voice, const EnvelopeShape& env, const SoundVibrato& vib, float* out, int n) {
    float phase = 0.0f;
    const float blockSweep = std::pow(voice.sweep, static_cast<float>(kBlock));
    float hz = voice.hz * std::pow(voice.sweep, 0.5f * kBlock); // at the middle of the first block
    for (int b = 0; b < n; b += kBlock) {
        const int m = std::min(kBlock, n - b);
        const float t0 = static_cast<float>(b) / kRate;
        const float t1 = static_cast<float>(b + m) / kRate;
        const float g0 = env.At(t0) * voice.level;
        const float g1 = env.At(t1) * voice.level;
        AddWave(voice.wave, out + b, m, hz * VibratoFactor(vib, voice.clock + t0), g0, g1, phase);
        hz *= blockSweep;
    }
}

// A tone or noise burst whose release ends exactly at the end of its duration.
EnvelopeShape TimedEnvelope(const SoundEnvelope& e, float duration) {
    float release = std::min(e.release, duration);
    return {e, duration - release, release};
}

void RenderTone(const SoundLayer& layer, std::vector<float>& out) {
    const int n = std::min(Frames(layer.duration), static_cast<int>(out.size()));
    Voice voice;
    voice.wave = layer.wave;
    voice.hz = layer.freq;
    // An exponential sweep is a constant factor per sample.
    voice.sweep = layer.toFreq > 0.0f
                      ? std::pow(layer.toFreq / layer.freq, 1.0f / static_cast<float>(std::max(n, 1)))
                      : 1.0f;
    RenderVoice(voice, TimedEnvelope(layer.envelope, layer.duration), layer.vibrato, out.data(), n);
}

void RenderNoise(const SoundLayer& layer, std::uint32_t seed, std::vector<float>& out) {
    const int n = std::min(Frames(layer.duration), static_cast<int>(out.size()));
    EnvelopeShape env = TimedEnvelope(layer.envelope, layer.duration);
    NoiseSource noise(seed);
    const bool pink = layer.color == SoundLayer::Color::Pink;
    for (int b = 0; b < n; b += kBlock) {
        const int m = std::min(kBlock, n - b);
        float g = env.At(static_cast<float>(b) / kRate);
        const float dg = (env.At(static_cast<float>(b + m) / kRate) - g) / static_cast<float>(m);
        for (int i = b; i < b + m; ++i) {
            out[i] += (pink ? noise.Pink() : noise.White()) * g;
            g += dg;
        }
    }
}

float BeatSeconds(const SoundLayer& layer) {
    return 60.0f / layer.bpm;
}

float MelodyLength(const SoundLayer& layer) {
    float beats = 0.0f;
    for (const SoundNote& note : layer.notes) {
        beats += note.beats;
    }
    return beats * BeatSeconds(layer);
}

void RenderMelody(const SoundLayer& layer, std::vector<float>& out) {
    const float beat = BeatSeconds(layer);
    const float release = layer.envelope.release;
    const bool twin = layer.detune != 0.0f;
    float noteStart = 0.0f;
    for (const SoundNote& note : layer.notes) {
        const float hold = note.beats * beat * layer.gate;
        EnvelopeShape env(layer.envelope, hold, release);
        const int first = std::min(Frames(noteStart), static_cast<int>(out.size()));
        const int n = std::min(Frames(hold + release), static_cast<int>(out.size()) - first);
        // A chord is as loud as its notes together, not as their sum.
        const float chord = std::sqrt(static_cast<float>(std::max<std::size_t>(note.pitches.size(), 1)));
        for (float pitch : note.pitches) {
            Voice voice;
            voice.wave = layer.wave;
            voice.hz = MidiToHz(pitch + layer.transpose);
            voice.level = note.velocity / chord * (twin ? 0.5f : 1.0f);
            voice.clock = noteStart;
            RenderVoice(voice, env, layer.vibrato, out.data() + first, n);
            if (twin) {
                voice.hz *= std::exp2(layer.detune / 1200.0f);
                RenderVoice(voice, env, layer.vibrato, out.data() + first, n);
            }
        }
        noteStart += note.beats * beat;
    }
}

// Two one-pole stages per side: -12 dB per octave below lowCut and above highCut.
void Filter(const SoundLayer& layer, std::vector<float>& buf) {
    if (layer.lowCut > 0.0f) {
        const float a = 1.0f - std::exp(-kTwoPi * layer.lowCut / kRate);
        float lp1 = 0.0f;
        float lp2 = 0.0f;
        for (float& x : buf) {
            lp1 += a * (x - lp1);
            float h1 = x - lp1;
            lp2 += a * (h1 - lp2);
            x = h1 - lp2;
        }
    }
    if (layer.highCut > 0.0f) {
        const float n = static_cast<float>(std::max<std::size_t>(buf.size(), 1));
        const float end = layer.toHighCut > 0.0f ? layer.toHighCut : layer.highCut;
        const float step = std::pow(end / layer.highCut, 1.0f / n);
        const float blockStep = std::pow(step, static_cast<float>(kBlock));
        float cut = layer.highCut;
        float y1 = 0.0f;
        float y2 = 0.0f;
        for (std::size_t b = 0; b < buf.size(); b += kBlock) {
            const float a = 1.0f - std::exp(-kTwoPi * std::min(cut, 0.45f * kRate) / kRate);
            const std::size_t end = std::min(b + kBlock, buf.size());
            for (std::size_t i = b; i < end; ++i) {
                y1 += a * (buf[i] - y1);
                y2 += a * (y1 - y2);
                buf[i] = y2;
            }
            cut *= blockStep;
        }
    }
}

// Number of echo repeats until they fall below 1 %.
int EchoTaps(const SoundEcho& echo) {
    if (echo.feedback <= 0.0f) {
        return 1;
    }
    return std::clamp(static_cast<int>(std::ceil(std::log(0.01f) / std::log(echo.feedback))), 1, 12);
}

bool HasEcho(const SoundEcho& echo) {
    return echo.time > 0.0f && echo.mix > 0.0f;
}

void Echo(const SoundEcho& echo, std::vector<float>& buf) {
    const auto d = static_cast<std::size_t>(Frames(echo.time));
    if (d == 0 || d >= buf.size()) {
        return;
    }
    // wet[n] = dry[n - d] + feedback * wet[n - d]
    std::vector<float> wet(buf.size(), 0.0f);
    for (std::size_t i = d; i < buf.size(); ++i) {
        wet[i] = buf[i - d] + echo.feedback * wet[i - d];
    }
    for (std::size_t i = 0; i < buf.size(); ++i) {
        buf[i] += echo.mix * wet[i];
    }
}

// Seconds the layer's authored part lasts (a melody's notes, a tone's duration), without tails.
float NominalLength(const SoundLayer& layer) {
    return layer.type == SoundLayer::Type::Melody ? MelodyLength(layer) : layer.duration;
}

// One sounding of the layer, tails and echoes included, at the layer's volume.
std::vector<float> RenderLayer(const SoundRecipe& recipe, std::size_t index) {
    const SoundLayer& layer = recipe.layers[index];
    float seconds = NominalLength(layer);
    if (layer.type == SoundLayer::Type::Melody) {
        seconds += layer.envelope.release;
    }
    if (HasEcho(layer.echo)) {
        seconds += layer.echo.time * static_cast<float>(EchoTaps(layer.echo));
    }
    std::vector<float> buf(static_cast<std::size_t>(Frames(seconds)), 0.0f);
    switch (layer.type) {
    case SoundLayer::Type::Tone:
        RenderTone(layer, buf);
        break;
    case SoundLayer::Type::Noise:
        RenderNoise(layer, Seed(recipe.name, index), buf);
        break;
    case SoundLayer::Type::Melody:
        RenderMelody(layer, buf);
        break;
    }
    Filter(layer, buf);
    if (HasEcho(layer.echo)) {
        Echo(layer.echo, buf);
    }
    for (float& x : buf) {
        x *= layer.volume;
    }
    return buf;
}

float LayerEnd(const SoundLayer& layer, float length) {
    return layer.start + static_cast<float>(layer.repeat - 1) * layer.every + length;
}

} // namespace

AudioClip SoundSynth::Synthesise(const SoundRecipe& recipe) {
    AudioClip clip;
    clip.name = recipe.name;
    clip.channels = recipe.stereo ? 2 : 1;
    clip.loop = recipe.loop;

    std::vector<std::vector<float>> rendered;
    rendered.reserve(recipe.layers.size());
    float length = recipe.length;
    for (std::size_t i = 0; i < recipe.layers.size(); ++i) {
        rendered.push_back(RenderLayer(recipe, i));
        const SoundLayer& layer = recipe.layers[i];
        // A loop ends where its bars end, and what rings past that wraps to the start; a one-off
        // lasts until its last tail has died away.
        float own = recipe.loop ? NominalLength(layer) : static_cast<float>(rendered.back().size()) / kRate;
        if (recipe.length <= 0.0f) {
            length = std::max(length, LayerEnd(layer, own));
        }
    }
    const std::size_t frames = static_cast<std::size_t>(std::max(Frames(length), 1));
    const auto channels = static_cast<std::size_t>(clip.channels);
    clip.samples.assign(frames * channels, 0.0f);

    for (std::size_t i = 0; i < recipe.layers.size(); ++i) {
        const SoundLayer& layer = recipe.layers[i];
        const std::vector<float>& buf = rendered[i];
        // Equal-power pan, scaled so a centred layer is as loud in each ear as in a mono clip.
        const float angle = (layer.pan + 1.0f) * 0.25f * 3.14159265f;
        const float gains[2] = {std::sqrt(2.0f) * std::cos(angle), std::sqrt(2.0f) * std::sin(angle)};
        for (int k = 0; k < layer.repeat; ++k) {
            const auto offset =
                static_cast<std::size_t>(Frames(layer.start + static_cast<float>(k) * layer.every));
            for (std::size_t j = 0; j < buf.size(); ++j) {
                std::size_t f = offset + j;
                if (f >= frames) {
                    if (!recipe.loop) {
                        break;
                    }
                    f %= frames;
                }
                if (channels == 1) {
                    clip.samples[f] += buf[j];
                } else {
                    clip.samples[2 * f] += buf[j] * gains[0];
                    clip.samples[2 * f + 1] += buf[j] * gains[1];
                }
            }
        }
    }
    for (float& s : clip.samples) {
        s = AudioMixer::SoftLimit(s * recipe.volume);
    }
    return clip;
}

} // namespace kast
