/*
 * Loads sound recipes from JSON text and files into an AudioLibrary and checks which clips come
 * out and what is logged about the rest. Small recipes written in the tests cover faults, lookups
 * and numbered series; the last test loads the game's own sounds.json. Each test makes its
 * LogCapture before loading, because the capture hears only what is logged while it lives, and all
 * captures share one list of lines.
 */
#include "log_capture.h"
#include "platform/audio/audio_library.h"

#include <cmath>
#include <gtest/gtest.h>

namespace kast {
namespace {

TEST(AudioLibrary, BrokenRecipeIsReportedAndTheRestLoad) {
    test::LogCapture log;
    AudioLibrary library;
    // A fault in one clip does not fail the load: the result is true, and the broken clip is
    // simply left out.
    ASSERT_TRUE(library.LoadText(R"({"clips": {
        "good": {"layers": [{"type": "tone", "freq": 440, "duration": 0.1}]},
        "broken": {"layers": [{"type": "tone", "wave": "kazoo", "freq": 440, "duration": -0.5}]},
        "alsoGood": {"layers": [{"type": "noise", "duration": 0.2}]}}})",
                                 "test.json"));
    // The names come in the order of the file, not of the alphabet.
    EXPECT_EQ(library.Names(), (std::vector<std::string>{"good", "alsoGood"}));
    // Has wants all its pieces in a single line. The broken clip has two faults, and both must be
    // reported, so checking may not stop at the first.
    EXPECT_TRUE(log.Has({"test.json", "'broken'", "'wave'"}));
    EXPECT_TRUE(log.Has({"test.json", "'broken'", "'duration'"}));
    EXPECT_EQ(library.Find("broken"), nullptr);
    ASSERT_NE(library.Find("alsoGood"), nullptr);
    EXPECT_NEAR(library.Find("alsoGood")->Length(), 0.2f, 0.001f);
}

TEST(AudioLibrary, UnreadableFilesLoadNothingAndSaySo) {
    struct Row {
        const char* what;
        const char* text;
        const char* said;
    };
    const Row rows[] = {
        {"not JSON", R"({"clips": {"a": )", "not valid JSON"},
        {"no clips object", R"({"sounds": []})", "'clips'"},
        {"clips is a list", R"({"clips": [1]})", "'clips'"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        test::LogCapture log;
        AudioLibrary library;
        EXPECT_FALSE(library.LoadText(row.text, "bad.json"));
        EXPECT_EQ(library.Count(), 0u);
        EXPECT_TRUE(log.Has({"bad.json", row.said}));
    }
    // The captures of the loop are gone by now. Each one resets the log sink as it is destroyed,
    // so this one would go deaf if it were made before them.
    test::LogCapture log;
    AudioLibrary library;
    EXPECT_FALSE(library.LoadFile("/nonexistent/sounds.json"));
    EXPECT_TRUE(log.Has({"/nonexistent/sounds.json"}));
}

TEST(AudioLibrary, FindsClipsAndSeries) {
    test::LogCapture log;
    AudioLibrary library;
    // With coin2 absent, counting up from coin0 finds two clips and never gets to coin3.
    library.LoadText(R"({"clips": {
        "coin0": {"layers": [{"type": "tone", "freq": 900, "duration": 0.1}]},
        "coin1": {"layers": [{"type": "tone", "freq": 1000, "duration": 0.1}]},
        "coin3": {"layers": [{"type": "tone", "freq": 1100, "duration": 0.1}]}}})");
    EXPECT_EQ(library.FindSeries("coin").size(), 2u); // stops at the gap
    EXPECT_EQ(library.Find("nothing"), nullptr);
    // A failed Find returns null and also logs the name that was asked for.
    EXPECT_TRUE(log.Has({"'nothing'"}));
}

// Root mean square, a measure of loudness over the whole clip: samples 0.3 and -0.3 give 0.3,
// though their plain mean is 0. An empty clip gives 0/0, which is NaN, and so fails the "greater
// than" check below.
float Rms(const AudioClip& c) {
    double sum = 0.0;
    for (float s : c.samples) {
        sum += static_cast<double>(s) * s;
    }
    return static_cast<float>(std::sqrt(sum / static_cast<double>(c.samples.size())));
}

// The game's own recipes: every one loads cleanly and sounds, and every role the sound manager
// plays has its clip.
TEST(AudioLibrary, EveryGameSoundSynthesises) {
    test::LogCapture log;
    AudioLibrary library;
    ASSERT_TRUE(library.LoadFile(KAST_CONTENT_DIR "/sounds.json"));
    // Only the summary line may appear, so any warning about a recipe fails the test.
    for (const std::string& line : log.All()) {
        EXPECT_NE(line.find("clips synthesised"), std::string::npos) << "unexpected log line: " << line;
    }
    for (const std::string& name : library.Names()) {
        SCOPED_TRACE(name);
        AudioClipRef clip = library.Find(name);
        ASSERT_NE(clip, nullptr);
        EXPECT_LE(clip->Peak(), 1.0f);
        EXPECT_GT(Rms(*clip), 0.01f);
        // Loops must be in stereo and run 8 to 16 seconds.
        if (clip->loop) {
            EXPECT_EQ(clip->channels, 2);
            EXPECT_GE(clip->Length(), 8.0f);
            EXPECT_LE(clip->Length(), 16.0f);
        } else {
            EXPECT_LE(clip->Length(), 4.0f); // effects stay short
        }
    }

    // These must match the clip names in sounds.json letter for letter, odd spellings included.
    const char* roles[] = {
        "acMainMenuMusic",
        "acGamePlayMusic",
        "acClick",
        "btnStart",
        "acWin",
        "acLose",
        "acHeroDie",
        "acTakeSword",
        "acOpenChest",
        "acEnemyDie",
        "acMeleeAttack",
        "acMoveStick",
        "acMoveStickClick",
        "acFoundOtherStick",
        "acCutRope",
        "acLavaApear",
        "acLavaOnWater",
        "acStoneApear",
        "acPrincessApear",
        "acPrincessSave",
        "acPrincessDie",
        "spinBtn",
        "slotstart1",
        "slotstart2",
        "slotstart3",
        "slotStop1",
        "slotStop2",
        "slotStop3",
        "win",
        "bigwin",
        "spinwin",
        "miniwin",
    };
    for (const char* role : roles) {
        EXPECT_TRUE(library.Contains(role)) << role;
    }
    // The coin sound is a numbered series, so at least acCoinApear0 and acCoinApear1 must exist.
    EXPECT_GE(library.FindSeries("acCoinApear").size(), 2u);
    EXPECT_TRUE(library.Find("acMainMenuMusic")->loop);
    EXPECT_TRUE(library.Find("acGamePlayMusic")->loop);
}

} // namespace
} // namespace kast
