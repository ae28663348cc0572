#pragma once

#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kast {

// Attack-decay-sustain-release shape of a tone, a noise burst or each note of a melody.
struct SoundEnvelope {
    float attack = 0.005f; // seconds to full level (at least 1 ms, so nothing clicks)
    float decay = 0.0f;    // seconds from full level down to the sustain level
    float sustain = 1.0f;  // level held until the release, 0..1
    float release = 0.05f; // seconds down to silence (at least 3 ms)
};

struct SoundVibrato {
    float rate = 0.0f;  // wobbles per second
    float depth = 0.0f; // semitones either side; 0 is off
};

// A feedback echo on one layer.
struct SoundEcho {
    float time = 0.0f;     // seconds between repeats; 0 is off
    float feedback = 0.0f; // 0..0.9, level kept by each repeat
    float mix = 0.0f;      // 0..1, level of the echoes against the dry sound
};

// One step of a melody: a note, a chord or a rest.
struct SoundNote {
    std::vector<float> pitches; // MIDI numbers (60 = C4, 69 = A4 = 440 Hz); empty is a rest
    float beats = 1.0f;
    float velocity = 1.0f; // 0..1
};

// One strand of a recipe: a tone, a noise burst or a short melody, placed at a start offset.
struct SoundLayer {
    enum class Type { Tone, Noise, Melody };
    enum class Wave { Sine, Square, Triangle, Saw };
    enum class Color { White, Pink };

    Type type = Type::Tone;
    float start = 0.0f;  // seconds from the clip's start
    float volume = 1.0f; // 0..2
    float pan = 0.0f;    // -1 left .. 1 right, for stereo clips
    SoundEnvelope envelope;
    int repeat = 1;       // the layer sounds this many times ...
    float every = 0.0f;   // ... this many seconds apart
    float lowCut = 0.0f;  // Hz, one-pole high-pass; 0 is off
    float highCut = 0.0f; // Hz, one-pole low-pass; 0 is off
    SoundEcho echo;

    // Tone and noise.
    float duration = 0.0f; // seconds, release included
    // Tone and melody.
    Wave wave = Wave::Sine;
    SoundVibrato vibrato;
    // Tone.
    float freq = 440.0f; // Hz
    float toFreq = 0.0f; // Hz at the end of the tone, swept exponentially; 0 is no sweep
    // Noise.
    Color color = Color::White;
    float toHighCut = 0.0f; // Hz the low-pass reaches at the end; 0 keeps highCut
    // Melody.
    float bpm = 120.0f;
    float gate = 0.9f;      // share of each note held before its release, 0.05..1
    float transpose = 0.0f; // semitones
    float detune = 0.0f;    // cents; non-zero adds a second, detuned voice
    std::vector<SoundNote> notes;
};

// How to synthesise one named clip; read from the sound recipes file.
struct SoundRecipe {
    std::string name;
    float volume = 1.0f; // master gain, 0..2
    bool stereo = false;
    bool loop = false;
    float length = 0.0f; // seconds; 0 is up to the end of the last layer
    std::vector<SoundLayer> layers;

    // Reads one recipe. Problems are logged with `source`, the clip and the field: a bad optional field
    // falls back to its default, a bad layer or note is left out, and a recipe with no usable layer
    // gives nullopt.
    static std::optional<SoundRecipe> Parse(std::string_view name, const nlohmann::json& object,
                                            std::string_view source);

    // "C4" = 60, "F#3", "Bb5", "c-1" = 0; nullopt for anything else.
    static std::optional<float> NoteNumber(std::string_view note);
};

} // namespace kast
