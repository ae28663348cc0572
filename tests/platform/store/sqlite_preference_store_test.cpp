/*
 * Runs SqlitePreferenceStore against real files in a temporary folder and checks what survives
 * closing, damage, locks, failed batches and a killed writer. A test prepares the file with a
 * store in an inner scope, WriteBytes or RunSql, then opens a store on the same path and reads its
 * state through IsPersistent, MovedAsidePath and the getters. Order of declaration matters: the
 * folder comes first so that it is removed last, and a LogCapture comes before the store whose
 * constructor messages it has to catch. The kill tests fork a writer before the parent opens a
 * store of its own.
 */
#include "platform/store/sqlite_preference_store.h"
#include "store_test_support.h"

#include <chrono>
#include <csignal>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace kast {
namespace {

namespace fs = std::filesystem;
using testing::LogCapture;
using testing::ReadBytes;
using testing::TempFolder;
using testing::WriteBytes;

// Runs SQL on a file outside the store, to build files the store will meet.
void RunSql(const std::string& path, const char* sql) {
    sqlite3* db = nullptr;
    // A failed ASSERT returns from this helper but not from the test that called it, so the test
    // carries on with whatever file exists.
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    char* error = nullptr;
    EXPECT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, &error), SQLITE_OK) << (error != nullptr ? error : "");
    // SQLite leaves error null when the statements succeed, and freeing null does nothing, so both
    // outcomes can share this line.
    sqlite3_free(error);
    sqlite3_close(db);
}

TEST(SqlitePreferenceStore, ValuesSurviveClosingAndReopening) {
    TempFolder folder;
    const std::string path = folder.File("prefs.sqlite");
    {
        // The inner scope destroys the store, so the values checked below must come from the file
        // and not from this object's memory.
        SqlitePreferenceStore store(path);
        ASSERT_TRUE(store.IsPersistent());
        store.SetInt("quvo.brinel.kast.level", 12);
        store.SetFloat("valueSpin", 37.5f);
        store.SetString("LastSaveTime", "2024-03-05 14:07:09Z");
        // Setting the same key twice must replace the value: the reopened store has to give the
        // second string, not "[]".
        store.SetString("savehero", "[]");
        store.SetString("savehero", R"([{"unlock":true}])");
        store.SetInt("ShowSplash", 1);
        store.DeleteKey("ShowSplash");
    }
    SqlitePreferenceStore reopened(path);
    EXPECT_TRUE(reopened.IsPersistent());
    EXPECT_TRUE(reopened.MovedAsidePath().empty());
    EXPECT_EQ(reopened.GetInt("quvo.brinel.kast.level"), 12);
    EXPECT_EQ(reopened.GetFloat("valueSpin"), 37.5f);
    EXPECT_EQ(reopened.GetString("LastSaveTime"), "2024-03-05 14:07:09Z");
    EXPECT_EQ(reopened.GetString("savehero"), R"([{"unlock":true}])");
    EXPECT_FALSE(reopened.HasKey("ShowSplash"));
}

TEST(SqlitePreferenceStore, AnEmptyFileIsANewStore) {
    TempFolder folder;
    const std::string path = folder.File("prefs.sqlite");
    // SQLite treats a file of zero bytes as a new database, so this case must not be taken for
    // damage and moved aside.
    WriteBytes(path, "");
    SqlitePreferenceStore store(path);
    EXPECT_TRUE(store.IsPersistent());
    EXPECT_TRUE(store.MovedAsidePath().empty());
    store.SetInt("firsttime", 1);
    // The first store is still open here, so the value has to be visible to a second connection
    // without waiting for a close.
    EXPECT_EQ(SqlitePreferenceStore(path).GetInt("firsttime"), 1);
}

// Each damaged file is moved aside untouched; the store starts empty at the same path and
// keeps what is set from then on.
TEST(SqlitePreferenceStore, ADamagedFileIsMovedAsideAndTheStoreStartsEmpty) {
    // make receives the path and leaves a file there that the store must refuse. The cases range
    // from bytes that are no database at all to sound databases with the wrong contents.
    struct Case {
        const char* name;
        std::function<void(const std::string&)> make;
    };
    const Case cases[] = {
        {"garbage bytes",
         [](const std::string& p) {
             std::string bytes;
             for (int i = 0; i < 5000; ++i) {
                 // A fixed pattern keeps a failure repeatable: i = 0 gives 11, i = 1 gives 48, i =
                 // 7 gives 270 % 256 = 14. As 37 is odd, the pattern runs through all 256 byte
                 // values.
                 bytes.push_back(static_cast<char>((i * 37 + 11) % 256));
             }
             WriteBytes(p, bytes);
         }},
        {"text", [](const std::string& p) { WriteBytes(p, "level=12\ncoins=300\n"); }},
        {"header then garbage",
         [](const std::string& p) {
             // The explicit length of 16 keeps the zero byte that ends SQLite's header text;
             // without it the string would stop at 15 characters.
             WriteBytes(p, std::string("SQLite format 3\0", 16) + std::string(200, 'x'));
         }},
        {"no prefs table",
         [](const std::string& p) {
             RunSql(p, "CREATE TABLE scores (a INTEGER); INSERT INTO scores VALUES (1)");
         }},
        {"prefs with other columns",
         [](const std::string& p) { RunSql(p, "CREATE TABLE prefs (k TEXT, v TEXT)"); }},
        {"prefs as a view",
         [](const std::string& p) {
             // The view offers the right column names, so a check by column name alone would
             // accept it.
             RunSql(p, "CREATE VIEW prefs AS SELECT 1 AS key, 2 AS type, 3 AS value");
         }},
        {"prefs beside another table",
         [](const std::string& p) {
             // This prefs table is the same as in the unreadable row test, where the file is
             // accepted, so the extra table alone is the reason for refusal.
             RunSql(p, "CREATE TABLE prefs (key TEXT PRIMARY KEY NOT NULL, type INTEGER NOT NULL, value);"
                       "CREATE TABLE extra (a)");
         }},
        {"corrupt pages",
         [](const std::string& p) {
             {
                 // The scope closes the store before the bytes are read, because recent writes can
                 // sit in the separate -wal file while a connection is open.
                 SqlitePreferenceStore store(p);
                 // 400 values of 100 bytes make at least 40000 bytes, well above the 12288 that
                 // the size check below asks for.
                 for (int i = 0; i < 400; ++i) {
                     store.SetString("key" + std::to_string(i), std::string(100, 'v'));
                 }
             }
             std::string bytes = ReadBytes(p);
             ASSERT_GT(bytes.size(), 3u * 4096u);
             // With pages of 4096 bytes this spoils the second page and leaves the first, which
             // holds the file header, intact. The file still looks like a database until its
             // contents are examined.
             for (size_t i = 4096; i < 8192; ++i) {
                 bytes[i] = static_cast<char>(0xA5);
             }
             WriteBytes(p, bytes);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder folder;
        const std::string path = folder.File("prefs.sqlite");
        c.make(path);
        // The copy is taken before a store opens the file, so the comparison below shows that
        // moving it aside changed no byte.
        const std::string original = ReadBytes(path);
        LogCapture log;
        {
            SqlitePreferenceStore store(path);
            EXPECT_TRUE(store.IsPersistent());
            ASSERT_EQ(store.MovedAsidePath(), path + ".damaged-1");
            EXPECT_TRUE(log.Has(log::Level::Warning, {path, path + ".damaged-1"}));
            EXPECT_EQ(ReadBytes(store.MovedAsidePath()), original);
            EXPECT_EQ(store.GetInt("quvo.brinel.kast.level", 0), 0);
            // The corrupt pages case did store key1, so getting the default shows that nothing is
            // carried over from the damaged file.
            EXPECT_EQ(store.GetString("key1", "none"), "none");
            store.SetInt("quvo.brinel.kast.level", 3);
        }
        // The replacement file must itself pass the checks made on opening; otherwise this second
        // open would move it aside and lose the 3.
        SqlitePreferenceStore reopened(path);
        EXPECT_TRUE(reopened.MovedAsidePath().empty());
        EXPECT_EQ(reopened.GetInt("quvo.brinel.kast.level"), 3);
    }
}

TEST(SqlitePreferenceStore, AnotherDamagedFileTakesTheNextFreeName) {
    TempFolder folder;
    const std::string path = folder.File("prefs.sqlite");
    // With the first name taken, the store has to count on to 2. Reusing the name would destroy
    // the earlier file's contents.
    WriteBytes(path + ".damaged-1", "first");
    WriteBytes(path, "second");
    SqlitePreferenceStore store(path);
    EXPECT_EQ(store.MovedAsidePath(), path + ".damaged-2");
    EXPECT_EQ(ReadBytes(path + ".damaged-1"), "first");
    EXPECT_EQ(ReadBytes(path + ".damaged-2"), "second");
}

TEST(SqlitePreferenceStore, AnUnreadableRowGivesTheDefaultAndKeepsTheFile) {
    TempFolder folder;
    const std::string path = folder.File("prefs.sqlite");
    // The value column has no declared type, so SQLite stores whatever it is given. The rows hold
    // text and a number too large for an int (9000000000 against 2147483647) under type 0, an odd
    // type 9, and a blob; 'ok' is a good row among them.
    RunSql(path, "CREATE TABLE prefs (key TEXT PRIMARY KEY NOT NULL, type INTEGER NOT NULL, value);"
                 "INSERT INTO prefs VALUES ('totalcoin', 0, 'lots'), ('currenthero', 9, 1),"
                 " ('valueSpin', 1, x'00ff'), ('big', 0, 9000000000), ('ok', 0, 5)");
    LogCapture log;
    SqlitePreferenceStore store(path);
    EXPECT_TRUE(store.MovedAsidePath().empty());
    EXPECT_EQ(store.GetInt("totalcoin", 0), 0);
    // The row holds 1, so a result of 0 can come from the default alone. The same reasoning
    // explains the default of -1 for 'big'.
    EXPECT_EQ(store.GetInt("currenthero", 0), 0);
    EXPECT_EQ(store.GetFloat("valueSpin", 50.0f), 50.0f);
    EXPECT_EQ(store.GetInt("big", -1), -1);
    EXPECT_EQ(store.GetInt("ok", 0), 5);
    // SQLite would itself convert the text 'lots' to 0, which equals the default asked for, so the
    // warning is what proves the row was rejected.
    EXPECT_TRUE(log.Has(log::Level::Warning, {"totalcoin", "cannot be read"}));
    // A bad row must not block its key: writing replaces it, although key is the primary key.
    store.SetInt("totalcoin", 400);
    EXPECT_EQ(store.GetInt("totalcoin"), 400);
}

TEST(SqlitePreferenceStore, AnUnusableFolderKeepsValuesInMemory) {
    TempFolder folder;
    // SQLite creates a missing file but not a missing folder, so opening fails here. The last
    // check makes sure the store does not create the folder either.
    const std::string path = folder.File("missing/prefs.sqlite");
    LogCapture log;
    SqlitePreferenceStore store(path);
    EXPECT_FALSE(store.IsPersistent());
    EXPECT_TRUE(log.Has(log::Level::Error, {path, "memory"}));
    store.SetInt("totalcoin", 100);
    EXPECT_EQ(store.GetInt("totalcoin"), 100);
    EXPECT_FALSE(fs::exists(folder.File("missing")));
}

// A file another program holds locked is sound: it must be left alone, not moved aside.
TEST(SqlitePreferenceStore, ALockedFileIsNotMovedAside) {
    TempFolder folder;
    const std::string path = folder.File("prefs.sqlite");
    {
        SqlitePreferenceStore store(path);
        store.SetInt("totalcoin", 700);
    }
    // In write-ahead mode readers get past an exclusive transaction, so the file is switched to a
    // rollback journal, where BEGIN EXCLUSIVE shuts them out too. The switch needs the file to
    // itself, hence the scope that closes the store above.
    RunSql(path, "PRAGMA journal_mode=DELETE");
    sqlite3* holder = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &holder), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(holder, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
    {
        LogCapture log;
        SqlitePreferenceStore store(path);
        EXPECT_FALSE(store.IsPersistent());
        EXPECT_TRUE(store.MovedAsidePath().empty());
        EXPECT_TRUE(log.Has(log::Level::Error, {path}));
    }
    sqlite3_exec(holder, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(holder);
    // Once the lock is gone the same path opens normally with its old value, which shows that the
    // failed open did not alter the file.
    EXPECT_EQ(SqlitePreferenceStore(path).GetInt("totalcoin"), 700);
    EXPECT_FALSE(fs::exists(path + ".damaged-1"));
}

// A batch that cannot be written (another process holds the file) changes nothing and says so.
TEST(SqlitePreferenceStore, ABatchThatCannotBeWrittenLeavesEveryKeyAsItWas) {
    TempFolder folder;
    const std::string path = folder.File("prefs.sqlite");
    SqlitePreferenceStore store(path);
    ASSERT_TRUE(store.IsPersistent());
    store.SetInt("totalcoin", 700);
    store.SetInt("currenthero", 0);
    // A second connection stands in for the other process, since SQLite applies its locks between
    // connections. The store is already open and persistent by now, unlike in the locked file
    // test.
    sqlite3* holder = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &holder), SQLITE_OK);
    // BEGIN IMMEDIATE takes the write lock but does not shut out readers, so it is the batch's
    // write that fails.
    ASSERT_EQ(sqlite3_exec(holder, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
    PreferenceBatch batch;
    batch.SetInt("totalcoin", 200);
    batch.SetInt("currenthero", 3);
    {
        LogCapture log;
        EXPECT_FALSE(store.Commit(batch));
        EXPECT_TRUE(log.Has(log::Level::Error, {path}));
    }
    sqlite3_exec(holder, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(holder);
    // A batch applied in part would show here as 200 coins with hero 0, or 700 coins with hero 3.
    EXPECT_EQ(store.GetInt("totalcoin"), 700);
    EXPECT_EQ(store.GetInt("currenthero"), 0);
    // The failed attempt must leave the batch itself intact, so that the caller can commit the
    // same object again.
    EXPECT_TRUE(store.Commit(batch));
    EXPECT_EQ(SqlitePreferenceStore(path).GetInt("currenthero"), 3);
}

// A process killed in the middle of batches leaves one whole batch: coins and the hero they paid
// for always agree.
TEST(SqlitePreferenceStore, AKillDuringBatchesLeavesOneWholeBatch) {
    TempFolder folder;
    const std::string path = folder.File("prefs.sqlite");
    // The fork comes before any store is opened, because an SQLite connection must not be carried
    // across a fork.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        SqlitePreferenceStore store(path);
        // The loop has no end, so the child never returns into the test runner. All three values
        // derive from i: batch 27 holds 27 coins, a string of 'b' and hero -27, which lets the
        // parent recognise a mixture of two batches.
        for (int i = 0;; ++i) {
            PreferenceBatch batch;
            batch.SetInt("totalcoin", i);
            batch.SetString("savecastle", std::string(5000, static_cast<char>('a' + i % 26)));
            batch.SetInt("currenthero", -i);
            store.Commit(batch);
        }
    }
    // Waits at most 500 times 2 ms, about a second, for the write-ahead file as a sign that the
    // child has begun. The longer sleep after it gives the child time to commit batches.
    for (int tries = 0; tries < 500 && !fs::exists(path + "-wal"); ++tries) {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    kill(child, SIGKILL);
    int status = 0;
    // Waiting for the child ensures that it is gone, and its file locks with it, before the parent
    // opens the store.
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status));

    SqlitePreferenceStore store(path);
    ASSERT_TRUE(store.IsPersistent());
    const int coins = store.GetInt("totalcoin", -1);
    ASSERT_GE(coins, 0);
    // The default of 1 can never equal -coins, as coins is at least 0 here, so a missing hero
    // fails the check as well.
    EXPECT_EQ(store.GetInt("currenthero", 1), -coins);
    EXPECT_EQ(store.GetString("savecastle"), std::string(5000, static_cast<char>('a' + coins % 26)));
}

// A process killed while it writes leaves a file that opens cleanly, with every value whole.
TEST(SqlitePreferenceStore, AKillDuringWritesLeavesWholeValues) {
    TempFolder folder;
    const std::string path = folder.File("prefs.sqlite");
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        SqlitePreferenceStore store(path);
        for (int i = 0;; ++i) {
            // These are two separate writes, so a kill may fall between them and leave the string
            // one step ahead of the number. That is why the checks below do not compare the two.
            store.SetString("savecastle", std::string(20000, static_cast<char>('a' + i % 26)));
            store.SetInt("totalcoin", i);
        }
    }
    // Wait until the writer has committed something, then kill it mid-stream.
    for (int tries = 0; tries < 500 && !fs::exists(path + "-wal"); ++tries) {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    kill(child, SIGKILL);
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status));

    SqlitePreferenceStore store(path);
    EXPECT_TRUE(store.IsPersistent());
    EXPECT_TRUE(store.MovedAsidePath().empty());
    const std::string value = store.GetString("savecastle");
    ASSERT_EQ(value.size(), 20000u);
    // The child writes 20000 copies of one letter, so a different letter anywhere would mean that
    // parts of two writes were mixed.
    EXPECT_EQ(value.find_first_not_of(value[0]), std::string::npos);
    EXPECT_GE(store.GetInt("totalcoin", -1), 0);
}

} // namespace
} // namespace kast
