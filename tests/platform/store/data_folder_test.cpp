/*
 * Checks where stored files go. An explicit folder wins once it has been accepted, and without one
 * the place follows from XDG_DATA_HOME or, failing that, HOME. The choice is shared by the whole
 * process, as is the environment, so tests reset the one and put back the other.
 */
#include "platform/store/data_folder.h"
#include "store_test_support.h"

#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace kast {
namespace {

namespace fs = std::filesystem;
using testing::LogCapture;
using testing::TempFolder;

// Clears the choice on both sides of a test, so neither an earlier test nor this one can influence
// the next.
class DataFolderChoice : public ::testing::Test {
protected:
    void SetUp() override { ResetDataFolder(); }
    void TearDown() override { ResetDataFolder(); }
    TempFolder folder;
};

TEST_F(DataFolderChoice, AGivenFolderIsCreatedAndUsed) {
    // Several missing levels and a trailing slash: the levels are created, and the slash is
    // dropped from the path reported back.
    const std::string wanted = folder.File("a/b/data/");
    ASSERT_TRUE(SetDataFolder(wanted));
    EXPECT_TRUE(fs::is_directory(wanted));
    EXPECT_EQ(DataFolder(), folder.File("a/b/data"));
    EXPECT_EQ(PreferenceFilePath(), folder.File("a/b/data/prefs.sqlite"));
    EXPECT_EQ(DataFilePath("analytics.jsonl"), folder.File("a/b/data/analytics.jsonl"));
}

TEST_F(DataFolderChoice, AnUnusableFolderIsRefusedAndTheEarlierChoiceStays) {
    ASSERT_TRUE(SetDataFolder(folder.File("good")));
    // A regular file stands where the folder should be, so no directory can be made there.
    testing::WriteBytes(folder.File("plain-file"), "x");
    LogCapture log;
    EXPECT_FALSE(SetDataFolder(folder.File("plain-file")));
    EXPECT_FALSE(SetDataFolder(""));
    EXPECT_TRUE(log.Has(log::Level::Error, {folder.File("plain-file")}));
    EXPECT_EQ(DataFolder(), folder.File("good"));
}

TEST_F(DataFolderChoice, WithoutAChoiceTheSystemUserFolderServes) {
    // On Linux the system's per-user folder lies under XDG_DATA_HOME.
    const char* old = std::getenv("XDG_DATA_HOME");
    // Copied, because a later setenv may invalidate the pointer that getenv returned.
    const std::string saved = old != nullptr ? old : "";
    setenv("XDG_DATA_HOME", folder.Path().c_str(), 1);
    // Read while the variable is changed but checked after it is restored, so a failed check
    // leaves the environment as it was.
    const std::string chosen = DataFolder();
    if (old != nullptr) {
        setenv("XDG_DATA_HOME", saved.c_str(), 1);
    } else {
        unsetenv("XDG_DATA_HOME");
    }
    EXPECT_EQ(chosen, folder.File("quvo/kast"));
    EXPECT_TRUE(fs::is_directory(chosen));
}

// An empty or relative XDG_DATA_HOME is no folder to use: the store stays under HOME, never at
// the filesystem's root or below the working folder.
TEST_F(DataFolderChoice, AnEmptyOrRelativeXdgDataHomeIsIgnored) {
    const char* oldXdg = std::getenv("XDG_DATA_HOME");
    const char* oldHome = std::getenv("HOME");
    const std::string savedXdg = oldXdg != nullptr ? oldXdg : "";
    const std::string savedHome = oldHome != nullptr ? oldHome : "";
    setenv("HOME", folder.Path().c_str(), 1);
    std::vector<std::string> chosen;
    for (const char* xdg : {"", "relative/data"}) {
        setenv("XDG_DATA_HOME", xdg, 1);
        // Forgets the folder found in the previous round, so that the new value of the variable is
        // looked at.
        ResetDataFolder();
        chosen.push_back(DataFolder());
    }
    setenv("HOME", savedHome.c_str(), 1);
    if (oldXdg != nullptr) {
        setenv("XDG_DATA_HOME", savedXdg.c_str(), 1);
    } else {
        unsetenv("XDG_DATA_HOME");
    }
    for (const std::string& folderChosen : chosen) {
        EXPECT_EQ(folderChosen, folder.File(".local/share/quvo/kast"));
    }
    EXPECT_TRUE(fs::is_directory(folder.File(".local/share/quvo/kast")));
}

} // namespace
} // namespace kast
