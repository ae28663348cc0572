/*
 * Runs one set of tests against the memory and the SQLite preference stores, so that either can
 * stand in for the other. Each test gets a fresh store from its Backend entry and works through
 * the PreferenceStore interface alone. Values are typed: a key holds one int, float or string at a
 * time, and reading it as another type gives the caller's default. Writes go in one by one or
 * together as a batch.
 */
#include "platform/store/memory_preference_store.h"
#include "platform/store/preference_store.h"
#include "platform/store/sqlite_preference_store.h"
#include "store_test_support.h"

#include <climits>
#include <cmath>
#include <functional>
#include <gtest/gtest.h>
#include <limits>
#include <memory>

namespace kast {
namespace {

using testing::LogCapture;
using testing::TempFolder;

// Every backend must give the same answers, so each case runs on each of them.
struct Backend {
    const char* name;
    // Builds an empty store. The folder is there for backends that need a file, and the memory one
    // ignores it.
    std::function<std::unique_ptr<PreferenceStore>(const TempFolder&)> make;
};

class PreferenceStoreContract : public ::testing::TestWithParam<Backend> {
protected:
    // Must stay above the store: members are built in this order, so the folder exists when make
    // uses it, and they are destroyed in reverse, so it outlives the store.
    TempFolder folder;
    std::unique_ptr<PreferenceStore> store = GetParam().make(folder);
};

TEST_P(PreferenceStoreContract, AbsentKeysGiveTheDefault) {
    EXPECT_EQ(store->GetInt("quvo.brinel.kast.change.sound", 1), 1);
    EXPECT_EQ(store->GetInt("missing"), 0);
    EXPECT_EQ(store->GetFloat("valueSpin", 50.0f), 50.0f);
    EXPECT_EQ(store->GetString("savehero", "fallback"), "fallback");
    EXPECT_EQ(store->GetString("savehero"), "");
    EXPECT_FALSE(store->HasKey("savehero"));
}

TEST_P(PreferenceStoreContract, ValuesComeBackExactlyUnderAnyKey) {
    // The explicit length keeps the zero byte, where building from the bare literal would stop at
    // "a".
    const std::string nulKey("a\0b", 3);
    const std::string nulValue("x\0y\0", 4);
    const std::string keys[] = {
        "", "quvo.brinel.kast.level", "ключ-🎁", "it's \"quoted\"", "'); DROP TABLE prefs; --", nulKey};
    // The same key goes through int, float and string in turn, so each round also replaces values
    // of other types. The quoted and SQL-like keys must be taken as plain data.
    for (const std::string& key : keys) {
        SCOPED_TRACE(key);
        store->SetInt(key, INT_MIN);
        EXPECT_EQ(store->GetInt(key, 7), INT_MIN);
        store->SetInt(key, INT_MAX);
        EXPECT_EQ(store->GetInt(key, 7), INT_MAX);
        store->SetFloat(key, 0.1f);
        EXPECT_EQ(store->GetFloat(key), 0.1f);
        store->SetFloat(key, std::numeric_limits<float>::max());
        EXPECT_EQ(store->GetFloat(key), std::numeric_limits<float>::max());
        store->SetFloat(key, -std::numeric_limits<float>::infinity());
        EXPECT_EQ(store->GetFloat(key), -std::numeric_limits<float>::infinity());
        store->SetString(key, R"([{"unlock":true},{"unlock":false}])");
        EXPECT_EQ(store->GetString(key), R"([{"unlock":true},{"unlock":false}])");
        store->SetString(key, nulValue);
        EXPECT_EQ(store->GetString(key), nulValue);
        store->SetString(key, "");
        // An empty string is a stored value, unlike an absent key, so the default must not replace
        // it.
        EXPECT_TRUE(store->HasKey(key));
        EXPECT_EQ(store->GetString(key, "default"), "");
    }
    // The keys stayed apart: "a" and "a\0b" are different keys.
    EXPECT_FALSE(store->HasKey("a"));
}

TEST_P(PreferenceStoreContract, ReadingAsAnotherTypeGivesTheDefaultAndWarns) {
    struct Case {
        const char* stored;
        std::function<void(PreferenceStore&)> set;
    };
    const Case cases[] = {
        {"int", [](PreferenceStore& s) { s.SetInt("k", 42); }},
        {"float", [](PreferenceStore& s) { s.SetFloat("k", 4.5f); }},
        {"string", [](PreferenceStore& s) { s.SetString("k", "42"); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        // Empties the store so that "k" holds only the type of this round.
        store->DeleteAll();
        c.set(*store);
        // Starts after the set, so that the count below covers the reads.
        LogCapture log;
        const bool isInt = std::string(c.stored) == "int";
        const bool isFloat = std::string(c.stored) == "float";
        const bool isString = std::string(c.stored) == "string";
        // No conversion takes place: even the string "42" read as an int gives -1.
        EXPECT_EQ(store->GetInt("k", -1), isInt ? 42 : -1);
        EXPECT_EQ(store->GetFloat("k", -1.0f), isFloat ? 4.5f : -1.0f);
        EXPECT_EQ(store->GetString("k", "d"), isString ? "42" : "d");
        // One of the three reads matches the stored type and the other two each warn once.
        EXPECT_EQ(log.Count(), 2u);
        EXPECT_TRUE(log.Has(log::Level::Warning, {"\"k\"", "not"}));
    }
}

TEST_P(PreferenceStoreContract, ASetReplacesAValueOfAnotherType) {
    store->SetString("valueSpin", "10");
    store->SetFloat("valueSpin", 10.0f);
    EXPECT_EQ(store->GetFloat("valueSpin"), 10.0f);
    // The earlier "10" is gone rather than kept beside the float, since a key has a single value
    // whatever its type.
    EXPECT_EQ(store->GetString("valueSpin", "gone"), "gone");
}

TEST_P(PreferenceStoreContract, NotANumberIsRefusedAndKeepsTheOldValue) {
    store->SetFloat("valueSpin", 35.0f);
    LogCapture log;
    store->SetFloat("valueSpin", std::nanf(""));
    EXPECT_EQ(store->GetFloat("valueSpin"), 35.0f);
    EXPECT_TRUE(log.Has(log::Level::Warning, {"valueSpin", "not a number"}));
}

TEST_P(PreferenceStoreContract, DeleteRemovesOneKeyOrAll) {
    store->SetInt("totalcoin", 300);
    store->SetString("savecastle", "[]");
    store->DeleteKey("totalcoin");
    // Deleting a key that was never set does nothing and leaves the other keys alone.
    store->DeleteKey("never-set");
    EXPECT_FALSE(store->HasKey("totalcoin"));
    EXPECT_EQ(store->GetInt("totalcoin", 5), 5);
    EXPECT_TRUE(store->HasKey("savecastle"));
    store->DeleteAll();
    EXPECT_FALSE(store->HasKey("savecastle"));
    // The store stays usable after being emptied.
    store->SetInt("totalcoin", 1);
    EXPECT_EQ(store->GetInt("totalcoin"), 1);
}

TEST_P(PreferenceStoreContract, ABatchLandsWholeAndItsLaterValueWins) {
    store->SetInt("totalcoin", 100);
    PreferenceBatch batch;
    batch.SetInt("totalcoin", 40);
    batch.SetString("savehero", R"([{"unlock":true},{"unlock":true}])");
    // The batch drops this entry alone: the commit still succeeds, and the entries around it are
    // stored.
    batch.SetFloat("valueSpin", std::nanf(""));
    batch.SetInt("currenthero", 1);
    batch.SetInt("totalcoin", 20);
    EXPECT_TRUE(store->Commit(batch));
    // 100 was there before, the batch sets 40 and then 20, and the last one remains.
    EXPECT_EQ(store->GetInt("totalcoin"), 20);
    EXPECT_EQ(store->GetString("savehero"), R"([{"unlock":true},{"unlock":true}])");
    EXPECT_EQ(store->GetInt("currenthero"), 1);
    EXPECT_FALSE(store->HasKey("valueSpin"));
    // An empty batch counts as success, so callers need not check for one.
    EXPECT_TRUE(store->Commit(PreferenceBatch{}));
}

INSTANTIATE_TEST_SUITE_P(
    Backends, PreferenceStoreContract,
    ::testing::Values(Backend{"Memory",
                              [](const TempFolder&) { return std::make_unique<MemoryPreferenceStore>(); }},
                      Backend{"Sqlite",
                              [](const TempFolder& f) {
                                  // The file lies in the test's own folder, so no test sees the
                                  // values of another.
                                  return std::make_unique<SqlitePreferenceStore>(f.File("prefs.sqlite"));
                              }}),
    [](const ::testing::TestParamInfo<Backend>& info) { return std::string(info.param.name); });

} // namespace
} // namespace kast
