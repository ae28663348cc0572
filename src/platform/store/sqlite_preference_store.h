#pragma once

#include "platform/store/preference_store.h"

#include <string>

struct sqlite3;
struct sqlite3_stmt;

namespace kast {

// The player's preferences in one SQLite file (table prefs: key, type, value). Each Set is a
// single committed statement in write-ahead-log mode, so a kill at any moment leaves every key
// either at its old or at its new value.
//
// Opening a file that is not a sound preference store (not SQLite at all, corrupt pages, or
// another schema) moves it aside to "<path>.damaged-<N>" with its bytes untouched, logs a
// warning naming both files and starts from an empty store. When no file can be used at all
// (unwritable folder, file locked by another process, a rename that fails) the store keeps its
// values in memory for this run and logs an error.
class SqlitePreferenceStore : public PreferenceStore {
public:
    explicit SqlitePreferenceStore(std::string path);
    ~SqlitePreferenceStore() override;
    SqlitePreferenceStore(const SqlitePreferenceStore&) = delete;
    SqlitePreferenceStore& operator=(const SqlitePreferenceStore&) = delete;

    const std::string& Path() const { return m_path; }
    // False when the values live only in memory for this run.
    bool IsPersistent() const { return m_persistent; }
    // Where a damaged file found at open was moved; empty when none was.
    const std::string& MovedAsidePath() const { return m_movedAside; }

protected:
    std::optional<Value> Read(std::string_view key) const override;
    void Write(std::string_view key, const Value& value) override;
    bool Contains(std::string_view key) const override;
    void Erase(std::string_view key) override;
    void EraseAll() override;
    // One BEGIN IMMEDIATE .. COMMIT; any failed write rolls the whole batch back.
    bool WriteAll(const std::vector<Entry>& entries) override;

private:
    enum class OpenResult { Ok, Damaged, Unavailable };

    OpenResult OpenDatabase(const std::string& location, std::string& reason);
    void CloseDatabase();
    bool MoveAside();
    void OpenInMemory();
    // Runs a prepared statement that returns no rows; logs and returns false on failure.
    bool Run(sqlite3_stmt* statement, std::string_view key, const char* what) const;
    // Binds and runs the upsert; logs and returns false on failure.
    bool WriteOne(std::string_view key, const Value& value);
    bool Exec(const char* sql, const char* what);

    std::string m_path;
    std::string m_movedAside;
    bool m_persistent = false;
    sqlite3* m_db = nullptr;
    sqlite3_stmt* m_select = nullptr;
    sqlite3_stmt* m_upsert = nullptr;
    sqlite3_stmt* m_exists = nullptr;
    sqlite3_stmt* m_delete = nullptr;
    sqlite3_stmt* m_deleteAll = nullptr;
};

} // namespace kast
