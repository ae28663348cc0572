/*
 * Checks how a LevelConfig picks the template for a level, first on catalogues built in memory and
 * then on JSON files read from disk. The base fixture sends log output to a shared list and seeds
 * the random generator, so a test can count draws and look for warnings together. The file fixture
 * adds a temporary content root to write catalogues into and puts the configured root back
 * afterwards. Log sink, seed and content root are process-wide, so the fixtures set them before a
 * test and undo the sink and root after it.
 */
#include "game/level_config.h"
#include "platform/content/content.h"
#include "platform/core/log.h"
#include "platform/core/random.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <map>
#include <string>
#include <unistd.h>
#include <vector>

namespace kast {
namespace {

// Capture is a free function with no state of its own, so its lines land in this global, which
// SetUp empties before each test.
std::vector<std::string> g_lines;
// Copies the text, because a string_view does not own what it points to. The log level is dropped,
// so tests match on wording alone.
void Capture(log::Level, std::string_view text) {
    g_lines.emplace_back(text);
}

class LevelConfigTest : public ::testing::Test {
protected:
    void SetUp() override {
        g_lines.clear();
        log::SetEnabled(true);
        log::SetSink(&Capture);
        // A fixed seed makes the draw counts below come out the same on each run.
        Random::InitState(7);
    }
    void TearDown() override { log::SetSink(nullptr); }

    // Paths count from zero: a count of 3 gives level_0.json to level_2.json. The tests that use
    // it compare indexes only, so the files need not exist.
    static LevelConfig Catalogue(int count, std::vector<int> skips) {
        LevelConfig c;
        for (int i = 0; i < count; ++i) {
            c.lstAllLevel.push_back("levels/level_" + std::to_string(i) + ".json");
        }
        c.levelSkips = std::move(skips);
        return c;
    }
    // How often each template is drawn for a level index past the end.
    static std::map<int, int> Draws(const LevelConfig& c, int levelIndex, int n) {
        std::map<int, int> out;
        for (int i = 0; i < n; ++i) {
            // operator[] starts a new key at zero. A template that was not drawn gets no key at
            // all, which is what draws.count(0) relies on.
            ++out[c.TemplateForLevel(levelIndex)];
        }
        return out;
    }
    static bool Logged(const std::string& piece) {
        for (const std::string& l : g_lines) {
            if (l.find(piece) != std::string::npos) {
                return true;
            }
        }
        return false;
    }
};

TEST_F(LevelConfigTest, WhileTheCatalogueLastsTheLevelIndexIsTheTemplate) {
    LevelConfig c = Catalogue(10, {1, 2});
    for (int level : {0, 1, 2, 9}) {
        EXPECT_EQ(c.TemplateForLevel(level), level); // skips only matter past the end
    }
}

TEST_F(LevelConfigTest, PastTheEndTheDrawIsUniformOverTheTemplatesNotSkipped) {
    // Three templates, template 0 skipped: level index 3 (level 4) gets 1 or 2, about half each.
    std::map<int, int> draws = Draws(Catalogue(3, {0}), 3, 2000);
    EXPECT_EQ(draws.count(0), 0u);
    // Two candidates share 2000 draws, so 1000 each is expected. The standard deviation is about
    // 22, which makes 120 a margin of more than five deviations.
    EXPECT_NEAR(draws[1], 1000, 120);
    EXPECT_NEAR(draws[2], 1000, 120);
    // A draw of template 0 is allowed when it is not skipped.
    EXPECT_GT(Draws(Catalogue(3, {2}), 40, 300)[0], 0);
    EXPECT_EQ(Catalogue(4, {0, 2}).ReplayCandidates(), (std::vector<int>{1, 3}));
}

TEST_F(LevelConfigTest, EverySkippedTemplateFallsBackToTheWholeCatalogue) {
    LevelConfig c = Catalogue(3, {0, 1, 2});
    std::map<int, int> draws = Draws(c, 5, 600);
    for (int t = 0; t < 3; ++t) {
        // 600 draws over three templates give about 200 each, so 100 is a loose floor. A template
        // still left out would read as 0 and fail.
        EXPECT_GT(draws[t], 100) << t;
    }
    EXPECT_TRUE(Logged("every template of the level catalogue is in levelSkips"));
    // With no templates there is no index to give, so -1 comes back, even when a stored choice
    // such as 2 is passed in.
    EXPECT_EQ(Catalogue(0, {}).TemplateForLevel(0), -1);
    EXPECT_EQ(Catalogue(0, {}).TemplateAtStart(3, 2), -1);
}

TEST_F(LevelConfigTest, AStartingSceneLoadsTheStoredChoice) {
    LevelConfig c = Catalogue(10, {});
    struct Case {
        int levelIndex;
        int stored;
        int expected;
    };
    // A stored 0 stands for no choice while the level is within the catalogue: level 4 gets
    // template 4. Any other stored index wins, so {4, 6} gives 6. Past the ten templates, {12, 0}
    // gives 0.
    for (Case k : {Case{0, 0, 0}, Case{4, 0, 4}, Case{4, 6, 6}, Case{12, 0, 0}, Case{12, 7, 7}}) {
        EXPECT_EQ(c.TemplateAtStart(k.levelIndex, k.stored), k.expected) << k.levelIndex << " / " << k.stored;
    }
    EXPECT_TRUE(g_lines.empty());
}

TEST_F(LevelConfigTest, AStoredChoiceOutsideAShorterCatalogueIsChosenAgain) {
    LevelConfig c = Catalogue(3, {0});
    EXPECT_EQ(c.TemplateAtStart(1, 8), 1); // within the catalogue: the level's own template
    int past = c.TemplateAtStart(6, 8);    // past it: a fresh draw
    // Template 0 is skipped, so a draw can only be 1 or 2. Accepting either keeps the test
    // independent of the random sequence.
    EXPECT_TRUE(past == 1 || past == 2) << past;
    EXPECT_TRUE(Logged("is not in the catalogue"));
}

class LevelConfigFileTest : public LevelConfigTest {
protected:
    void SetUp() override {
        LevelConfigTest::SetUp();
        // The process id keeps test processes running side by side out of each other's directory.
        m_dir = std::filesystem::temp_directory_path() / ("kast-level-config-" + std::to_string(::getpid()));
        std::filesystem::create_directories(m_dir / "levels");
        Content::SetRoot(m_dir.string());
    }
    void TearDown() override {
        // The root moves away first, so it does not point at a directory that has been removed.
        Content::SetRoot(KAST_CONTENT_DIR);
        std::filesystem::remove_all(m_dir);
        LevelConfigTest::TearDown();
    }
    void Write(const std::string& name, const std::string& text) {
        // The temporary stream is closed at the end of the statement, so the text is on disk
        // before Load reads it.
        std::ofstream(m_dir / "levels" / name) << text;
    }
    std::filesystem::path m_dir;
};

TEST_F(LevelConfigFileTest, ReadsTheCatalogueFile) {
    Write("catalogue.json", R"({"lstAllLevel": ["levels/a.json", "levels/b.json"], "levelSkips": [0]})");
    LevelConfig c = LevelConfig::Load("levels/catalogue.json");
    EXPECT_EQ(c.lstAllLevel, (std::vector<std::string>{"levels/a.json", "levels/b.json"}));
    EXPECT_EQ(c.levelSkips, (std::vector<int>{0}));
    EXPECT_TRUE(g_lines.empty());
}

TEST_F(LevelConfigFileTest, DamagedCataloguesAreLoggedAndKeepWhatCanBeRead) {
    struct Case {
        const char* text;
        size_t templates;
        const char* logged;
    };
    // Each row gives the file text, how many templates survive and a piece of the expected log
    // line. A fault in the skips, such as index 4 in a catalogue of one, does not cost the
    // template list.
    for (Case k : {Case{"{ not json", 0, "levels/catalogue.json"},
                   Case{R"(["levels/a.json"])", 0, "a level catalogue is an object"},
                   Case{R"({"lstAllLevel": ["levels/a.json"], "levelSkip": [0]})", 1, "levelSkip"},
                   Case{R"({"lstAllLevel": ["levels/a.json"], "levelSkips": ["zero"]})", 1, "levelSkips"},
                   Case{R"({"lstAllLevel": ["levels/a.json"], "levelSkips": [4]})", 1, "no template"},
                   Case{R"({"levelSkips": []})", 0, "holds no template"}}) {
        g_lines.clear();
        // Each row rewrites the same path, so content cached from the row before must be dropped.
        Content::ClearCache();
        Write("catalogue.json", k.text);
        LevelConfig c = LevelConfig::Load("levels/catalogue.json");
        EXPECT_EQ(c.lstAllLevel.size(), k.templates) << k.text;
        EXPECT_TRUE(Logged(k.logged)) << k.text;
    }
    g_lines.clear();
    EXPECT_EQ(LevelConfig::Load("levels/missing.json").Count(), 0);
    EXPECT_TRUE(Logged("no such content file"));
}

TEST_F(LevelConfigFileTest, TheGamesCatalogueNamesTemplatesThatExist) {
    Content::SetRoot(KAST_CONTENT_DIR);
    for (const char* file : {LevelConfig::kDefaultPath, "levels/fixtures/catalogue.json"}) {
        g_lines.clear();
        LevelConfig c = LevelConfig::Load(file);
        EXPECT_GT(c.Count(), 0) << file;
        EXPECT_FALSE(c.ReplayCandidates().empty()) << file;
        for (const std::string& level : c.lstAllLevel) {
            EXPECT_NE(Content::LoadJson(level), nullptr) << level;
        }
        // Checked after the level files are loaded too, so a complaint about any of them fails
        // here as well.
        EXPECT_TRUE(g_lines.empty()) << file << ": " << (g_lines.empty() ? "" : g_lines[0]);
    }
}

} // namespace
} // namespace kast
