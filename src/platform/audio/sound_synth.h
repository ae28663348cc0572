#pragma once

#include "platform/audio/audio_clip.h"
#include "platform/audio/sound_recipe.h"

namespace kast {

// Turns sound recipes into clips. Every sound of the game is made this way at start-up, so the game
// ships no audio files. The recipes live in content/sounds.json:
//
//   { "clips": { "<clip name>": {
//       "volume": 0.8,       master gain 0..2 (1)
//       "stereo": false,     two channels; layers may then pan (false)
//       "loop": false,       music: repeats seamlessly, tails that run past the end wrap to the start
//       "length": 15.0,      seconds (default: where the last layer ends)
//       "layers": [ <layer>, ... ] } } }
//
//   Every layer:  "type": "tone" | "noise" | "melody", "start" seconds (0), "volume" 0..2 (1),
//                 "pan" -1..1 (0), "repeat" count (1) and "every" seconds between repeats,
//                 "envelope": { "attack" s, "decay" s, "sustain" 0..1, "release" s },
//                 "lowCut" / "highCut" Hz: two one-pole stages each (12 dB per octave), 0 is off,
//                 "echo": { "time" s, "feedback" 0..0.9, "mix" 0..1 }.
//   tone:         "wave" sine | square | triangle | saw, "freq" Hz, "toFreq" Hz (exponential sweep),
//                 "duration" s (release included), "vibrato": { "rate" Hz, "depth" semitones }.
//   noise:        "color" white | pink, "duration" s, "toHighCut" Hz (the low-pass sweeps to it).
//   melody:       "wave", "vibrato", "bpm" (120), "gate" 0.05..1 (0.9: share of a note held before
//                 its release), "transpose" semitones, "detune" cents (adds a second voice),
//                 "notes": [ [note, beats], [note, beats, velocity], ... ] where a note is a name
//                 ("C5", "F#3", "Bb4"), a MIDI number (60 = C4), a list of them (a chord) or "-" (rest).
//
// The envelope shapes each tone, noise burst and melody note. The finished clip goes through a soft
// limiter, so no sample leaves -1..1. The same recipe always gives the same samples.
class SoundSynth {
public:
    // Raise it with every change to what synthesis makes of a recipe: clips kept from an older
    // version are then made again (ClipCache).
    static constexpr int kVersion = 1;

    static AudioClip Synthesise(const SoundRecipe& recipe);
};

} // namespace kast
