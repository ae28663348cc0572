/*
 * Checks the static entry point to preferences, which passes calls on to one shared store. A
 * memory store appears on first use if none is installed, Use replaces it, and null drops it along
 * with its values.
 */
#include "platform/store/memory_preference_store.h"
#include "platform/store/preferences.h"

#include <gtest/gtest.h>

namespace kast {
namespace {

// The installed store is shared by the whole process, so it is dropped after each test to keep its
// values from reaching the next.
class PreferencesFacade : public ::testing::Test {
protected:
    void TearDown() override { Preferences::Use(nullptr); }
};

TEST_F(PreferencesFacade, AMemoryStoreServesUntilOneIsInstalled) {
    Preferences::Use(nullptr);
    EXPECT_EQ(Preferences::GetInt("quvo.brinel.kast.KEY_CURRENT_DAILY_GIFT", 1), 1);
    Preferences::SetInt("ShowSplash", 1);
    EXPECT_EQ(Preferences::Store().GetInt("ShowSplash"), 1);
    // Dropping the store forgets it; the next use starts empty again.
    Preferences::Use(nullptr);
    EXPECT_FALSE(Preferences::HasKey("ShowSplash"));
}

TEST_F(PreferencesFacade, EveryOperationReachesTheInstalledStore) {
    auto owned = std::make_unique<MemoryPreferenceStore>();
    // Stays valid after the move below, as only ownership changes hands. It lets the test compare
    // both sides of each call.
    PreferenceStore& store = *owned;
    // Written before installing, so reading it through Preferences shows that the store arrives
    // with its contents.
    store.SetString("savehero", "[]");
    Preferences::Use(std::move(owned));
    EXPECT_EQ(&Preferences::Store(), &store);
    EXPECT_EQ(Preferences::GetString("savehero"), "[]");

    Preferences::SetInt("totalcoin", 300);
    Preferences::SetFloat("valueSpin", 45.0f);
    Preferences::SetString("LastSaveTime", "2024-03-05 14:07:09Z");
    EXPECT_EQ(store.GetInt("totalcoin"), 300);
    EXPECT_EQ(Preferences::GetInt("totalcoin"), 300);
    EXPECT_EQ(Preferences::GetFloat("valueSpin"), 45.0f);
    EXPECT_EQ(store.GetString("LastSaveTime"), "2024-03-05 14:07:09Z");
    Preferences::DeleteKey("totalcoin");
    EXPECT_FALSE(store.HasKey("totalcoin"));
    EXPECT_TRUE(Preferences::HasKey("valueSpin"));
    Preferences::DeleteAll();
    EXPECT_FALSE(store.HasKey("valueSpin"));
}

} // namespace
} // namespace kast
