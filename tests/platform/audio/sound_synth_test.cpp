/*
 * Renders recipes to samples and measures the result, with no stored audio to compare against.
 * Make turns JSON into a clip, Rms gives the loudness of a stretch and Pitch counts its zero
 * crossings. The expected lengths and levels are worked out from the recipe, and the sample
 * positions written as plain numbers assume 44100 samples per second.
 */
#include "platform/audio/sound_synth.h"

#include <cmath>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace kast {
namespace {

// A recipe that fails to parse is recorded as a failure and yields an empty clip, because a
// function that returns a value cannot use the ASSERT macros.
AudioClip Make(const char* recipeJson) {
    std::optional<SoundRecipe> recipe = SoundRecipe::Parse("clip", nlohmann::json::parse(recipeJson), "test");
    EXPECT_TRUE(recipe);
    return recipe ? SoundSynth::Synthesise(*recipe) : AudioClip{};
}

// Root mean square over the half-open range from..to, counted in samples and not frames, so a
// stereo range mixes both channels. The end must not pass the vector's size. An empty range gives
// 0 instead of dividing by zero.
float Rms(const std::vector<float>& s, std::size_t from, std::size_t to) {
    double sum = 0.0;
    for (std::size_t i = from; i < to; ++i) {
        sum += static_cast<double>(s[i]) * s[i];
    }
    return to > from ? static_cast<float>(std::sqrt(sum / static_cast<double>(to - from))) : 0.0f;
}

// Upward zero crossings per second over a mono stretch: the pitch of a plain tone.
float Pitch(const AudioClip& c, float from, float to) {
    std::size_t a = static_cast<std::size_t>(from * AudioClip::kSampleRate);
    std::size_t b = static_cast<std::size_t>(to * AudioClip::kSampleRate);
    int crossings = 0;
    // Starts one past the first sample, since each step also looks at the one before.
    for (std::size_t i = a + 1; i < b; ++i) {
        // Only the rise through zero counts, so one cycle of a plain tone adds one: 440 Hz over
        // 0.8 s gives about 352, and 352 / 0.8 is 440 again.
        crossings += c.samples[i - 1] < 0.0f && c.samples[i] >= 0.0f ? 1 : 0;
    }
    return static_cast<float>(crossings) / (to - from);
}

TEST(SoundSynth, LayersGiveTheRightLengthAndAudibleBoundedSamples) {
    struct Row {
        const char* what;
        const char* recipe;
        float seconds;
        int channels;
    };
    // The lengths follow from the recipes. Four repeats every 0.25 s start the last one at 0.75 s,
    // which ends at 0.85 s. The loop has two beats of one second and stays at 2 s, its release not
    // added, while the melody that does not loop gains its 0.1 s.
    const Row rows[] = {
        {"tone", R"({"layers": [{"type": "tone", "wave": "square", "freq": 440, "duration": 0.25}]})", 0.25f,
         1},
        {"tone after an offset",
         R"({"layers": [{"type": "tone", "wave": "saw", "freq": 220, "duration": 0.2, "start": 0.3}]})", 0.5f,
         1},
        {"noise", R"({"layers": [{"type": "noise", "color": "pink", "highCut": 2000, "duration": 0.4}]})",
         0.4f, 1},
        {"melody: 4 beats at 120 bpm plus the release",
         R"({"layers": [{"type": "melody", "wave": "triangle", "bpm": 120,
             "envelope": {"release": 0.1}, "notes": [["C5", 1], ["E5", 1], [["C4", "G4"], 2]]}]})",
         2.1f, 1},
        {"repeats",
         R"({"layers": [{"type": "tone", "freq": 300, "duration": 0.1, "repeat": 4, "every": 0.25}]})", 0.85f,
         1},
        {"stereo loop ends where its bars end",
         R"({"stereo": true, "loop": true, "layers": [{"type": "melody", "bpm": 60,
             "envelope": {"release": 0.5}, "notes": [["A4", 1], ["C5", 1]]}]})",
         2.0f, 2},
        {"explicit length", R"({"length": 1.5, "layers": [{"type": "tone", "freq": 440, "duration": 0.2}]})",
         1.5f, 1},
        {"echo adds its tail",
         R"({"layers": [{"type": "tone", "freq": 440, "duration": 0.1, "echo": {"time": 0.1, "mix": 0.5}}]})",
         0.2f, 1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        AudioClip c = Make(row.recipe);
        EXPECT_EQ(c.channels, row.channels);
        // One and a half samples of slack, as a length in seconds need not fall on a whole sample.
        EXPECT_NEAR(c.Length(), row.seconds, 1.5f / AudioClip::kSampleRate);
        EXPECT_EQ(c.samples.size(), c.FrameCount() * static_cast<std::size_t>(c.channels));
        // The bar is low because the explicit-length clip is silent for 1.3 of its 1.5 seconds,
        // which pulls its average down.
        EXPECT_GT(Rms(c.samples, 0, c.samples.size()), 0.02f);
        EXPECT_LE(c.Peak(), 1.0f);
    }
}

TEST(SoundSynth, LimiterKeepsOverdrivenRecipesWithinRange) {
    AudioClip c = Make(R"({"volume": 2, "layers": [
        {"type": "tone", "wave": "square", "freq": 200, "duration": 0.3, "volume": 2},
        {"type": "tone", "wave": "saw", "freq": 301, "duration": 0.3, "volume": 2},
        {"type": "noise", "duration": 0.3, "volume": 2}]})");
    EXPECT_LE(c.Peak(), 1.0f);
    // The lower bound matters too: a limiter that merely turned everything down would pass the
    // first check.
    EXPECT_GT(c.Peak(), 0.9f);
}

TEST(SoundSynth, SweepsMovePitchFromStartToEnd) {
    AudioClip up = Make(R"({"layers": [{"type": "tone", "freq": 200, "toFreq": 800, "duration": 1,
                            "envelope": {"attack": 0.01, "release": 0.01}}]})");
    // The windows lie just inside the sweep's ends, so the averages are near 200 and 800 but not
    // equal to them. One crossing more or less in 0.1 s shifts the result by 10 Hz, hence the wide
    // margins.
    EXPECT_NEAR(Pitch(up, 0.02f, 0.12f), 215.0f, 25.0f);
    EXPECT_NEAR(Pitch(up, 0.88f, 0.98f), 750.0f, 60.0f);

    AudioClip note = Make(R"({"layers": [{"type": "melody", "wave": "sine", "transpose": 12,
                              "notes": [["A3", 2]]}]})");
    // A3 is 220 Hz, and 12 semitones up doubles it.
    EXPECT_NEAR(Pitch(note, 0.1f, 0.9f), 440.0f, 5.0f);
}

TEST(SoundSynth, EnvelopeStartsAndEndsInSilence) {
    // A square wave has a steady magnitude, so the loudness of a short window follows the envelope
    // itself.
    AudioClip c = Make(R"({"layers": [{"type": "tone", "wave": "square", "freq": 440, "duration": 0.5,
                           "envelope": {"attack": 0.05, "decay": 0.1, "sustain": 0.5, "release": 0.1}}]})");
    const std::size_t n = c.FrameCount();
    EXPECT_LT(std::fabs(c.samples.front()), 0.01f);
    EXPECT_LT(std::fabs(c.samples.back()), 0.01f);
    float attack = Rms(c.samples, 0, 441);
    float peak = Rms(c.samples, 2205, 2646);      // 50..60 ms, at full level
    float sustain = Rms(c.samples, 11025, 13230); // 0.25..0.3 s
    EXPECT_LT(attack, peak * 0.3f);
    // The peak window lies at the start of the decay, where the level has already begun to fall,
    // so the ratio comes out slightly above 0.5. The margin allows for that.
    EXPECT_NEAR(sustain / peak, 0.5f, 0.08f);
    EXPECT_LT(Rms(c.samples, n - 441, n), sustain * 0.1f);
}

TEST(SoundSynth, PanPlacesALayerBetweenTheEars) {
    AudioClip c = Make(R"({"stereo": true, "layers": [
        {"type": "noise", "duration": 0.2, "pan": -1},
        {"type": "tone", "freq": 500, "duration": 0.2, "pan": 1}]})");
    std::vector<float> left;
    std::vector<float> right;
    // Stereo samples alternate left and right, so frame f sits at 2f and 2f + 1. Pitch expects a
    // single channel, hence the split into two clips.
    for (std::size_t f = 0; f < c.FrameCount(); ++f) {
        left.push_back(c.samples[2 * f]);
        right.push_back(c.samples[2 * f + 1]);
    }
    AudioClip l;
    l.samples = left;
    AudioClip r;
    r.samples = right;
    // Hard left holds only the noise, hard right only the tone.
    EXPECT_GT(Pitch(l, 0.05f, 0.15f), 3000.0f);
    EXPECT_NEAR(Pitch(r, 0.05f, 0.15f), 500.0f, 20.0f);
}

TEST(SoundSynth, LoopTailsWrapToTheStart) {
    // A long note at the end of the bar rings past the loop point into the next pass.
    AudioClip c = Make(R"({"loop": true, "layers": [{"type": "melody", "bpm": 60,
                           "envelope": {"release": 0.5}, "notes": [["-", 1], ["A4", 1]]}]})");
    EXPECT_NEAR(c.Length(), 2.0f, 0.001f);
    // The bar opens with a one-second rest, so sound in its first 50 ms can only come from the
    // last note's tail.
    EXPECT_GT(Rms(c.samples, 0, 2205), 0.01f);       // the wrapped release
    // The wrapped release ends at 0.5 s, sample 22050, and the note starts at sample 44100. This
    // window lies between the two.
    EXPECT_LT(Rms(c.samples, 30000, 40000), 0.001f); // the rest is silent until the note
}

// Noise is the part at risk: a random generator that carried on between calls would make the
// second clip differ. The comparison is exact, sample by sample.
TEST(SoundSynth, SameRecipeSameSamples) {
    const char* recipe = R"({"layers": [
        {"type": "noise", "color": "pink", "duration": 0.2},
        {"type": "tone", "freq": 300, "duration": 0.2, "vibrato": {"rate": 5, "depth": 1}}]})";
    EXPECT_EQ(Make(recipe).samples, Make(recipe).samples);
}

} // namespace
} // namespace kast
