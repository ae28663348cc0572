/*
 * Hands JSON to SoundRecipe::Parse and checks the recipe that comes back, field by field for sound
 * input and by what survives for broken input. Note names are checked on their own through
 * NoteNumber, and then again inside a melody layer. Where the log matters, a LogCapture is created
 * before the parse, so that the messages written while parsing are there to be searched. The tests
 * share no state.
 */
#include "log_capture.h"
#include "platform/audio/sound_recipe.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace kast {
namespace {

using nlohmann::json;

// An octave is 12 steps and C4 is 60, so A4 is 60 + 9 = 69. Sharps and flats may cross the octave
// line: B#3 is 59 + 1 = 60, the same key as C4, and Cb4 is 60 - 1 = 59.
TEST(SoundRecipe, ReadsNoteNames) {
    struct Row {
        const char* name;
        // An empty value means the name must be refused. Zero could not stand for that, since C-1
        // is a real note with number 0.
        std::optional<float> midi;
    };
    // The range ends at 127: G9 just fits, while G#9 would be 128 and is refused. Letter case does
    // not matter, but the octave is required and nothing may follow it.
    const Row rows[] = {
        {"C4", 60.0f},         {"A4", 69.0f},         {"c4", 60.0f},        {"F#3", 54.0f},
        {"Bb5", 82.0f},        {"B#3", 60.0f},        {"Cb4", 59.0f},       {"C-1", 0.0f},
        {"G9", 127.0f},        {"G#9", std::nullopt}, {"H5", std::nullopt}, {"C", std::nullopt},
        {"C4x", std::nullopt}, {"", std::nullopt},    {"#4", std::nullopt},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(SoundRecipe::NoteNumber(row.name), row.midi) << row.name;
    }
}

TEST(SoundRecipe, ReadsEveryKindOfLayer) {
    json j = json::parse(R"({
        "volume": 0.5, "stereo": true, "loop": true, "length": 4,
        "layers": [
            {"type": "tone", "wave": "square", "freq": 300, "toFreq": 600, "duration": 0.2, "start": 0.1,
             "pan": -0.5, "envelope": {"attack": 0.01, "decay": 0.05, "sustain": 0.5, "release": 0.1},
             "vibrato": {"rate": 6, "depth": 0.2}, "repeat": 3, "every": 0.5},
            {"type": "noise", "color": "pink", "lowCut": 200, "highCut": 3000, "toHighCut": 500,
             "duration": 0.3, "echo": {"time": 0.1, "feedback": 0.4, "mix": 0.3}},
            {"type": "melody", "wave": "triangle", "bpm": 90, "gate": 0.5, "transpose": -12, "detune": 5,
             "notes": [["C5", 1], [72, 0.5, 0.6], [["C4", "E4", "G4"], 2], ["-", 1], [null, 1]]}
        ]})");
    // The clip name and the file name are passed in beside the JSON, which holds neither, so the
    // name checked below comes from the first argument.
    std::optional<SoundRecipe> r = SoundRecipe::Parse("mix", j, "test.json");
    ASSERT_TRUE(r);
    EXPECT_EQ(r->name, "mix");
    EXPECT_FLOAT_EQ(r->volume, 0.5f);
    EXPECT_TRUE(r->stereo);
    EXPECT_TRUE(r->loop);
    EXPECT_FLOAT_EQ(r->length, 4.0f);
    // This has to stop the test on failure, because the code below indexes the three layers
    // directly.
    ASSERT_EQ(r->layers.size(), 3u);

    const SoundLayer& tone = r->layers[0];
    EXPECT_EQ(tone.type, SoundLayer::Type::Tone);
    EXPECT_EQ(tone.wave, SoundLayer::Wave::Square);
    EXPECT_FLOAT_EQ(tone.freq, 300.0f);
    EXPECT_FLOAT_EQ(tone.toFreq, 600.0f);
    EXPECT_FLOAT_EQ(tone.start, 0.1f);
    EXPECT_FLOAT_EQ(tone.pan, -0.5f);
    EXPECT_FLOAT_EQ(tone.envelope.sustain, 0.5f);
    EXPECT_FLOAT_EQ(tone.vibrato.depth, 0.2f);
    EXPECT_EQ(tone.repeat, 3);
    EXPECT_FLOAT_EQ(tone.every, 0.5f);

    const SoundLayer& noise = r->layers[1];
    EXPECT_EQ(noise.type, SoundLayer::Type::Noise);
    EXPECT_EQ(noise.color, SoundLayer::Color::Pink);
    EXPECT_FLOAT_EQ(noise.lowCut, 200.0f);
    EXPECT_FLOAT_EQ(noise.toHighCut, 500.0f);
    EXPECT_FLOAT_EQ(noise.echo.feedback, 0.4f);

    const SoundLayer& tune = r->layers[2];
    EXPECT_EQ(tune.type, SoundLayer::Type::Melody);
    EXPECT_FLOAT_EQ(tune.bpm, 90.0f);
    // The transpose is stored beside the notes and not worked into them: with -12 here, C5 still
    // reads as 72 below and not as 60.
    EXPECT_FLOAT_EQ(tune.transpose, -12.0f);
    // Rests count as notes. Both spellings, "-" and null, stay in the list with no pitches, so
    // five entries in the JSON give five here.
    ASSERT_EQ(tune.notes.size(), 5u);
    EXPECT_EQ(tune.notes[0].pitches, std::vector<float>{72.0f});
    // The optional third item of a note is its velocity; the second is its length in beats.
    EXPECT_FLOAT_EQ(tune.notes[1].velocity, 0.6f);
    EXPECT_EQ(tune.notes[2].pitches, (std::vector<float>{60.0f, 64.0f, 67.0f}));
    EXPECT_TRUE(tune.notes[3].pitches.empty());
    EXPECT_TRUE(tune.notes[4].pitches.empty());
}

// Each broken recipe names the clip and the field in the log; what can be saved is kept.
TEST(SoundRecipe, ReportsBrokenRecipesAndKeepsWhatItCan) {
    struct Row {
        const char* what;
        const char* recipe;
        int layersKept; // -1: the whole clip is skipped
        // Text the log must contain. It is the quoted field name in most rows, but the unknown
        // note itself for 'H5' and a bare word when the clip is no object.
        const char* field;
    };
    // Rows that drop a layer carry a second, good noise layer, so a count of 1 proves that only
    // the broken one went. Rows that repair a value have a single layer, and there the same count
    // proves that it was kept.
    const Row rows[] = {
        {"unknown waveform falls back to sine",
         R"({"layers": [{"type": "tone", "wave": "sinus", "freq": 440, "duration": 0.1}]})", 1, "'wave'"},
        {"negative duration drops the layer",
         R"({"layers": [{"type": "tone", "freq": 440, "duration": -1},
                        {"type": "noise", "duration": 0.1}]})",
         1, "'duration'"},
        {"missing frequency drops the layer",
         R"({"layers": [{"type": "tone", "duration": 0.2}, {"type": "noise", "duration": 0.1}]})", 1,
         "'freq'"},
        {"a frequency that is text drops the layer",
         R"({"layers": [{"type": "tone", "freq": "high", "duration": 0.2},
                        {"type": "noise", "duration": 0.1}]})",
         1, "'freq'"},
        {"missing type drops the layer",
         R"({"layers": [{"freq": 440, "duration": 0.2}, {"type": "noise", "duration": 0.1}]})", 1, "'type'"},
        {"unknown layer type drops the layer",
         R"({"layers": [{"type": "chord", "duration": 0.2}, {"type": "noise", "duration": 0.1}]})", 1,
         "'type'"},
        {"volume out of range is clamped", R"({"layers": [{"type": "noise", "duration": 0.1, "volume": 9}]})",
         1, "'volume'"},
        {"misspelt field is reported",
         R"({"layers": [{"type": "tone", "freq": 440, "duration": 0.1, "frequency": 880}]})", 1,
         "'frequency'"},
        {"bad envelope value falls back",
         R"({"layers": [{"type": "tone", "freq": 440, "duration": 0.1, "envelope": {"sustain": "x"}}]})", 1,
         "'sustain'"},
        {"repeat without a spacing plays once",
         R"({"layers": [{"type": "noise", "duration": 0.1, "repeat": 4}]})", 1, "'every'"},
        {"unknown note becomes a rest",
         R"({"layers": [{"type": "melody", "notes": [["C5", 1], ["H5", 1]]}]})", 1, "'H5'"},
        {"note with no length is dropped",
         R"({"layers": [{"type": "melody", "notes": [["C5", 0], ["D5", 1]]}]})", 1, "'beats'"},
        {"melody with no notes drops the layer",
         R"({"layers": [{"type": "melody", "notes": []}, {"type": "noise", "duration": 0.1}]})", 1,
         "'notes'"},
        {"no layers list skips the clip", R"({"volume": 1})", -1, "'layers'"},
        {"no usable layer skips the clip", R"({"layers": [{"type": "tone", "freq": 440}]})", -1,
         "'duration'"},
        {"a clip that is not an object is skipped", R"([1, 2])", -1, "object"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        test::LogCapture log;
        // The recipe text must be well-formed JSON even in these rows, since json::parse throws on
        // bad syntax; the faults lie in the fields.
        std::optional<SoundRecipe> r = SoundRecipe::Parse("broken", json::parse(row.recipe), "test.json");
        if (row.layersKept < 0) {
            EXPECT_FALSE(r);
        } else {
            // A failure here leaves the whole test, so the rows after it do not run.
            ASSERT_TRUE(r);
            EXPECT_EQ(static_cast<int>(r->layers.size()), row.layersKept);
        }
        // The file, the clip and the field are all looked for. On failure the first captured line
        // is printed, if there is one.
        EXPECT_TRUE(log.Has({"test.json", "'broken'", row.field})) << (log.All().empty() ? "" : log.All()[0]);
    }
}

// Covers optional fields whose bad value costs neither the layer nor the clip, and pins down which
// value each one gets instead.
TEST(SoundRecipe, SafeDefaultsForBadOptionalFields) {
    test::LogCapture log;
    std::optional<SoundRecipe> r = SoundRecipe::Parse(
        "defaults", json::parse(R"({"stereo": "yes", "layers": [{"type": "tone", "wave": "sinus", "freq": 440,
                       "duration": 0.1, "volume": 9, "envelope": {"attack": 0, "release": 0}}]})"),
        "test.json");
    ASSERT_TRUE(r);
    EXPECT_FALSE(r->stereo);
    EXPECT_EQ(r->layers[0].wave, SoundLayer::Wave::Sine);
    // A layer's volume is held to at most 2, so 9 becomes 2 and does not fall back to a default.
    EXPECT_FLOAT_EQ(r->layers[0].volume, 2.0f);
    // Zero-length edges would click; they are held to a few samples.
    EXPECT_GT(r->layers[0].envelope.attack, 0.0f);
    EXPECT_GT(r->layers[0].envelope.release, 0.0f);
}

} // namespace
} // namespace kast
