/*
 * Checks that synthesised clips are stored in a cache file and taken from there as long as their
 * recipes stay the same. The tests load the same recipes file into one new AudioLibrary after
 * another and read synthesised() to see how many clips had to be made. Between loads they change a
 * recipe or damage the cache. The last test checks that the Audio facade does not load the same
 * file again.
 */
#include "log_capture.h"
#include "platform/audio/audio.h"
#include "platform/audio/audio_library.h"
#include "platform/audio/clip_cache.h"
#include "platform/store/store_test_support.h"

#include <filesystem>
#include <fstream>
#include <memory>
#include <gtest/gtest.h>

namespace kast {
namespace {

namespace fs = std::filesystem;

// One plain and one stereo clip, so the cache has to keep the channel count too. The text "880"
// may stand here only once, because a test finds it and swaps it for another frequency.
const char* kRecipes = R"({"clips": {
    "click": {"layers": [{"type": "tone", "freq": 880, "duration": 0.2}]},
    "whoosh": {"stereo": true, "layers": [{"type": "noise", "duration": 0.2, "pan": -0.5}]}}})";

class ClipCacheTest : public ::testing::Test {
protected:
    // A folder of each test's own: the tests of this suite run side by side in separate processes.
    void SetUp() override {
        temp = std::make_unique<testing::TempFolder>();
        folder = temp->Path();
        recipes = (folder / "sounds.json").string();
        // Only a path so far: each test starts without a cache file.
        cache = (folder / "sounds.cache").string();
        Write(recipes, kRecipes);
    }
    // Replaces the whole file. The stream is a temporary, closed at the end of the statement, so
    // the next load sees all of it; binary mode writes the bytes unaltered.
    static void Write(const std::string& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

    std::unique_ptr<testing::TempFolder> temp;
    fs::path folder;
    std::string recipes;
    std::string cache;
};

TEST_F(ClipCacheTest, ClipsAreMadeOnceAndTakenFromTheCacheWhileTheirRecipesStay) {
    AudioLibrary first;
    ASSERT_TRUE(first.LoadFile(recipes, cache));
    EXPECT_EQ(first.synthesised(), 2u);
    ASSERT_TRUE(fs::exists(cache));

    AudioLibrary second;
    ASSERT_TRUE(second.LoadFile(recipes, cache));
    EXPECT_EQ(second.synthesised(), 0u);
    for (const char* name : {"click", "whoosh"}) {
        SCOPED_TRACE(name);
        ASSERT_NE(second.Find(name), nullptr);
        // Equal sample for sample, so storing a clip loses no precision.
        EXPECT_EQ(second.Find(name)->samples, first.Find(name)->samples);
        EXPECT_EQ(second.Find(name)->channels, first.Find(name)->channels);
    }

    // One recipe changes: only its clip is made again, and the cache follows.
    Write(recipes, std::string(kRecipes).replace(std::string(kRecipes).find("880"), 3, "440"));
    AudioLibrary third;
    ASSERT_TRUE(third.LoadFile(recipes, cache));
    EXPECT_EQ(third.synthesised(), 1u);
    EXPECT_NE(third.Find("click")->samples, first.Find("click")->samples);
    EXPECT_EQ(third.Find("whoosh")->samples, first.Find("whoosh")->samples);
    // The fourth load makes nothing, which shows that the third wrote the new click back to the
    // cache.
    AudioLibrary fourth;
    ASSERT_TRUE(fourth.LoadFile(recipes, cache));
    EXPECT_EQ(fourth.synthesised(), 0u);
}

TEST_F(ClipCacheTest, ADamagedCacheIsSaidSoAndMadeAgain) {
    AudioLibrary made;
    ASSERT_TRUE(made.LoadFile(recipes, cache));
    const auto size = fs::file_size(cache);
    // For a cache of 1000 bytes these would be 500, 5 and 1007.
    for (std::uintmax_t cut : {size / 2, std::uintmax_t{5}, size + 7}) {
        SCOPED_TRACE(cut);
        std::string bytes;
        {
            std::ifstream in(cache, std::ios::binary);
            bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        }
        // resize cuts when the new size is smaller and fills with 0x7f bytes when it is larger, so
        // one line does both kinds of damage.
        bytes.resize(static_cast<size_t>(cut), '\x7f'); // cut short, or with junk after it
        Write(cache, bytes);
        test::LogCapture log;
        AudioLibrary again;
        ASSERT_TRUE(again.LoadFile(recipes, cache));
        // Damage anywhere discards the whole cache: both clips are made again, even with half of
        // the file intact.
        EXPECT_EQ(again.synthesised(), 2u);
        EXPECT_TRUE(log.Has({"clip cache", "damaged"}));
        EXPECT_EQ(again.Find("whoosh")->samples, made.Find("whoosh")->samples);
        // The rewritten file has its full size again, so the next round starts from a whole cache.
        EXPECT_EQ(fs::file_size(cache), size) << "written whole again";
    }
    // A cache that cannot be written costs only the time: the clips are made every start.
    AudioLibrary nowhere;
    // The folder "missing" is never created, so the cache has nowhere to go; the load must succeed
    // all the same.
    ASSERT_TRUE(nowhere.LoadFile(recipes, (folder / "missing" / "sounds.cache").string()));
    EXPECT_EQ(nowhere.Count(), 2u);
}

TEST_F(ClipCacheTest, TheSameRecipesFileIsLoadedOnceForAllWhoAsk) {
    Audio::UseRecipes(recipes, cache);
    const AudioLibrary* loaded = &Audio::Library();
    EXPECT_EQ(loaded->Count(), 2u);
    Audio::UseRecipes(recipes, cache); // as every forked play of the level tool does
    // The same address means the library was kept, not replaced by an equal one.
    EXPECT_EQ(&Audio::Library(), loaded);
    // The facade outlives this test, so the library is taken out again for those that follow in
    // the same process.
    Audio::UseLibrary(nullptr);
}

} // namespace
} // namespace kast
