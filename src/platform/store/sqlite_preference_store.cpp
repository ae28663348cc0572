/*
 * Keeps preferences in one SQLite table, with a type code beside each value so that it reads back
 * as the type it was written. Construction opens and checks the file; a damaged one is renamed and
 * a new one started, and a file that cannot be used is replaced by an in-memory database for the
 * run. A successful open prepares the statements that the storage hooks then reuse until
 * CloseDatabase. A null statement means no database is open, and the hooks then do nothing or
 * report absence. The hooks take no lock themselves and rely on the one held by the base class.
 */
#include "platform/store/sqlite_preference_store.h"

#include "platform/core/log.h"

#include <algorithm>
#include <cfloat>
#include <climits>
#include <cmath>
#include <filesystem>
#include <sqlite3.h>
#include <system_error>
#include <vector>

namespace kast {

namespace {

// Values of the type column.
constexpr int kTypeInt = 0;
// These codes are stored in the file, so changing one would make existing rows unreadable or read
// as the wrong type.
constexpr int kTypeFloat = 1;
constexpr int kTypeString = 2;

// The value column has no declared type, so SQLite converts nothing and stores an integer, a
// double or text just as it was bound.
constexpr const char* kCreateTable =
    "CREATE TABLE prefs (key TEXT PRIMARY KEY NOT NULL, type INTEGER NOT NULL, value)";
// SQLite's special name for a private database in memory; it lets the fallback share the schema
// and statements used for the file.
constexpr const char* kMemoryLocation = ":memory:";

// The only failures that say the file itself is bad; anything else (locked, unwritable,
// out of memory) is a reason not to touch it.
bool IsDamage(int rc) {
    // Extended result codes keep the primary code in the low byte: SQLITE_CORRUPT_VTAB is 267, and
    // 267 & 0xff is 11, SQLITE_CORRUPT.
    const int primary = rc & 0xff;
    return primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT;
}

// Puts a prepared statement back to its unbound, unstepped state when a use of it ends, so no
// read transaction stays open between calls.
class StatementUse {
public:
    explicit StatementUse(sqlite3_stmt* statement) : m_statement(statement) {}
    // Column text belongs to the statement and dies with the reset, so callers must copy it out
    // before this object goes out of scope.
    ~StatementUse() {
        sqlite3_reset(m_statement);
        sqlite3_clear_bindings(m_statement);
    }
    // A copy would reset the same statement twice, the second time perhaps in the middle of
    // another use.
    StatementUse(const StatementUse&) = delete;
    StatementUse& operator=(const StatementUse&) = delete;

private:
    sqlite3_stmt* m_statement;
};

// The byte count is passed because a view need not end in a NUL, and SQLITE_TRANSIENT makes SQLite
// take its own copy, so the text need not outlive the call.
int BindText(sqlite3_stmt* statement, int index, std::string_view text) {
    // An empty view may have no data pointer, which SQLite would bind as NULL.
    return sqlite3_bind_text64(statement, index, text.empty() ? "" : text.data(),
                               static_cast<sqlite3_uint64>(text.size()), SQLITE_TRANSIENT, SQLITE_UTF8);
}

// True when nothing at all (not even a dangling link) has this name.
bool IsFree(const std::string& path) {
    std::error_code ec;
    // A lookup that fails for another reason, such as a denied directory, gives a different file
    // type, so the name counts as taken.
    return std::filesystem::symlink_status(path, ec).type() == std::filesystem::file_type::not_found;
}

} // namespace

SqlitePreferenceStore::SqlitePreferenceStore(std::string path) : m_path(std::move(path)) {
    // This text survives only for an empty path; a failing OpenDatabase overwrites it with its own
    // reason.
    std::string reason = "no file name";
    OpenResult result = m_path.empty() ? OpenResult::Unavailable : OpenDatabase(m_path, reason);
    if (result == OpenResult::Damaged) {
        // MoveAside has already logged why it failed, so this path goes to memory without a second
        // message.
        if (!MoveAside()) {
            OpenInMemory();
            return;
        }
        log::Warning("preference file ", m_path, " is damaged (", reason, "); moved it to ", m_movedAside,
                     " and starting from defaults");
        // The old name is free now, so this attempt creates a new file. There is no third try: a
        // second failure, even as Damaged, falls through to the in-memory store.
        result = OpenDatabase(m_path, reason);
    }
    if (result != OpenResult::Ok) {
        log::Error("cannot use preference file ", m_path, " (", reason,
                   "); preferences are kept in memory and will not be saved this run");
        OpenInMemory();
        return;
    }
    m_persistent = true;
}

SqlitePreferenceStore::~SqlitePreferenceStore() {
    CloseDatabase();
}

// Ends either with the database open and all statements ready, or with everything closed and
// `reason` filled in. Damaged tells the constructor that the file may be moved aside; Unavailable
// tells it to leave the file alone.
SqlitePreferenceStore::OpenResult SqlitePreferenceStore::OpenDatabase(const std::string& location,
                                                                      std::string& reason) {
    // The constructor can come here several times, so each attempt starts with no handle or
    // statement left from the one before.
    CloseDatabase();
    int rc = sqlite3_open_v2(location.c_str(), &m_db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    // The message is copied before closing because it belongs to the connection. SQLite usually
    // supplies a handle even when opening fails, and that handle must be closed too; without one,
    // the text comes from the code alone.
    const auto fail = [&](int code) {
        reason = m_db != nullptr ? sqlite3_errmsg(m_db) : sqlite3_errstr(code);
        CloseDatabase();
        return IsDamage(code) ? OpenResult::Damaged : OpenResult::Unavailable;
    };
    if (rc != SQLITE_OK) {
        return fail(rc);
    }
    sqlite3_extended_result_codes(m_db, 1);
    sqlite3_busy_timeout(m_db, 1000); // ms; only a second copy of the game would hold the file

    // Read-only checks first, so that a file moved aside keeps exactly the bytes it had.
    sqlite3_stmt* check = nullptr;
    // Opening alone barely looks at the file, so a file that is not a database may first be
    // noticed here or in the step below.
    rc = sqlite3_prepare_v2(m_db, "PRAGMA quick_check", -1, &check, nullptr);
    if (rc != SQLITE_OK) {
        return fail(rc);
    }
    // One step is enough: a sound database gives the single row "ok", and otherwise the first row
    // already describes a problem.
    rc = sqlite3_step(check);
    std::string verdict;
    if (rc == SQLITE_ROW) {
        const unsigned char* text = sqlite3_column_text(check, 0);
        verdict = text != nullptr ? reinterpret_cast<const char*>(text) : "";
    }
    sqlite3_finalize(check);
    // Reached after finalizing, so no statement is left behind on the error path. A failed step
    // says the check could not run, which is damage only if the code says so.
    if (rc != SQLITE_ROW && rc != SQLITE_DONE) {
        return fail(rc);
    }
    if (verdict != "ok") {
        // The report can run to many lines; the first ones say enough for the log.
        std::replace(verdict.begin(), verdict.end(), '\n', ' ');
        reason = "integrity check: " + verdict.substr(0, 120);
        CloseDatabase();
        return OpenResult::Damaged;
    }

    // The schema: either no tables at all (a new file) or exactly our prefs table.
    sqlite3_stmt* query = nullptr;
    // Lists indexes, views and triggers as well as tables, so any foreign object counts, not just
    // a table.
    rc = sqlite3_prepare_v2(m_db, "SELECT name, type FROM sqlite_master", -1, &query, nullptr);
    if (rc != SQLITE_OK) {
        return fail(rc);
    }
    bool hasPrefsTable = false;
    bool hasOtherObjects = false;
    while ((rc = sqlite3_step(query)) == SQLITE_ROW) {
        const unsigned char* name = sqlite3_column_text(query, 0);
        const unsigned char* type = sqlite3_column_text(query, 1);
        const std::string_view nameText = name != nullptr ? reinterpret_cast<const char*>(name) : "";
        const std::string_view typeText = type != nullptr ? reinterpret_cast<const char*>(type) : "";
        // The text primary key makes SQLite create an index of its own, named
        // sqlite_autoindex_prefs_1, which must not count as foreign. An empty file yields no rows
        // and leaves both flags false.
        if (nameText == "prefs" && typeText == "table") {
            hasPrefsTable = true;
        } else if (!nameText.starts_with("sqlite_autoindex_prefs")) {
            hasOtherObjects = true;
        }
    }
    sqlite3_finalize(query);
    // The loop ends on any code but a row, so only SQLITE_DONE proves that the whole list was
    // read.
    if (rc != SQLITE_DONE) {
        return fail(rc);
    }
    if (hasOtherObjects) {
        reason = "it holds tables that are not preferences";
        CloseDatabase();
        return OpenResult::Damaged;
    }
    if (hasPrefsTable) {
        // In each table_info row, column 1 is the name and column 5 the position in the primary
        // key, counted from 1, with 0 for a column outside it.
        rc = sqlite3_prepare_v2(m_db, "PRAGMA table_info(prefs)", -1, &query, nullptr);
        if (rc != SQLITE_OK) {
            return fail(rc);
        }
        std::vector<std::pair<std::string, int>> columns; // name, position in the primary key
        while ((rc = sqlite3_step(query)) == SQLITE_ROW) {
            const unsigned char* name = sqlite3_column_text(query, 1);
            columns.emplace_back(name != nullptr ? reinterpret_cast<const char*>(name) : "",
                                 sqlite3_column_int(query, 5));
        }
        sqlite3_finalize(query);
        if (rc != SQLITE_DONE) {
            return fail(rc);
        }
        // Names, order and key position must all match. The key has to be the primary key because
        // the upsert relies on that conflict to replace a row; without it, each save would add
        // another row.
        const std::vector<std::pair<std::string, int>> expected = {{"key", 1}, {"type", 0}, {"value", 0}};
        if (columns != expected) {
            reason = "its prefs table has other columns";
            CloseDatabase();
            return OpenResult::Damaged;
        }
    }

    // Write-ahead log: a commit appends to the log, so a kill mid-write leaves the last
    // committed state. NORMAL sync survives a killed app; only a power cut can lose the last set.
    rc = sqlite3_exec(m_db, "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL", nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) {
        return fail(rc);
    }
    // Applies to a new file, and also to the in-memory database, which always starts empty.
    if (!hasPrefsTable) {
        rc = sqlite3_exec(m_db, kCreateTable, nullptr, nullptr, nullptr);
        if (rc != SQLITE_OK) {
            return fail(rc);
        }
    }

    // Prepared only once the table exists, as SQLite resolves table and column names while
    // preparing.
    const std::pair<sqlite3_stmt**, const char*> statements[] = {
        {&m_select, "SELECT type, value FROM prefs WHERE key = ?1"},
        {&m_upsert, "INSERT OR REPLACE INTO prefs (key, type, value) VALUES (?1, ?2, ?3)"},
        {&m_exists, "SELECT 1 FROM prefs WHERE key = ?1"},
        {&m_delete, "DELETE FROM prefs WHERE key = ?1"},
        {&m_deleteAll, "DELETE FROM prefs"},
    };
    for (const auto& [statement, sql] : statements) {
        // The persistent flag tells SQLite that the statement will be kept and reused for long. If
        // one fails to prepare, closing finalizes those already made.
        rc = sqlite3_prepare_v3(m_db, sql, -1, SQLITE_PREPARE_PERSISTENT, statement, nullptr);
        if (rc != SQLITE_OK) {
            return fail(rc);
        }
    }
    return OpenResult::Ok;
}

// Can be called repeatedly and on a half-opened database, since finalizing a null statement does
// nothing. Statements go first because sqlite3_close_v2 keeps the connection alive until its last
// statement is finalized. The nulls matter afterwards: the hooks test them.
void SqlitePreferenceStore::CloseDatabase() {
    for (sqlite3_stmt** statement : {&m_select, &m_upsert, &m_exists, &m_delete, &m_deleteAll}) {
        sqlite3_finalize(*statement);
        *statement = nullptr;
    }
    if (m_db != nullptr) {
        sqlite3_close_v2(m_db);
        m_db = nullptr;
    }
}

// Renames the damaged file to the first free numbered name: with .damaged-1 taken, it becomes
// .damaged-2. True means that the original name and its log file names are free for a new
// database.
bool SqlitePreferenceStore::MoveAside() {
    namespace fs = std::filesystem;
    // The file must not be open while it is renamed; some systems refuse that, and elsewhere the
    // connection would go on using the renamed file.
    CloseDatabase();
    for (int n = 1; n < 100000; ++n) {
        const std::string target = m_path + ".damaged-" + std::to_string(n);
        std::error_code ec;
        // Checked first because a rename can silently replace an existing file, which would lose
        // an earlier damaged copy.
        if (!IsFree(target)) {
            continue;
        }
        fs::rename(m_path, target, ec);
        if (ec) {
            log::Error("preference file ", m_path, " is damaged and could not be moved aside (", ec.message(),
                       "); preferences are kept in memory and will not be saved this run");
            return false;
        }
        m_movedAside = target;
        // Leftover log files belong to the damaged file; they must not be replayed into the new one.
        for (const char* suffix : {"-wal", "-shm", "-journal"}) {
            const std::string side = m_path + suffix;
            if (!IsFree(side)) {
                // The suffix goes after the new name, giving for example .damaged-1-wal, so SQLite
                // still finds the log beside its database if the copy is opened later.
                fs::rename(side, target + suffix, ec);
                if (ec) {
                    log::Error("could not move ", side, " aside (", ec.message(),
                               "); preferences are kept in memory and will not be saved this run");
                    return false;
                }
            }
        }
        return true;
    }
    log::Error("preference file ", m_path,
               " is damaged and there is no free name to move it to; "
               "preferences are kept in memory and will not be saved this run");
    return false;
}

// If even this open fails, every statement stays null: reads then give defaults, writes are
// dropped and batches return false.
void SqlitePreferenceStore::OpenInMemory() {
    m_persistent = false;
    std::string reason;
    if (OpenDatabase(kMemoryLocation, reason) != OpenResult::Ok) {
        log::Error("cannot create an in-memory preference store (", reason, "); preferences are not kept");
    }
}

// Steps a bound statement that returns no rows, so SQLITE_DONE is the only success. The caller's
// StatementUse resets it after the error text has been read.
bool SqlitePreferenceStore::Run(sqlite3_stmt* statement, std::string_view key, const char* what) const {
    const int rc = sqlite3_step(statement);
    if (rc != SQLITE_DONE) {
        log::Error("could not ", what, " preference \"", key, "\" in ", m_path, ": ", sqlite3_errmsg(m_db));
        return false;
    }
    return true;
}

// Nothing is returned for an absent key, silently, and for a failed or unusable read, with a log
// entry. A value is accepted only when the type code and the way SQLite stored it agree.
std::optional<PreferenceStore::Value> SqlitePreferenceStore::Read(std::string_view key) const {
    if (m_select == nullptr) {
        return std::nullopt;
    }
    StatementUse use(m_select);
    if (BindText(m_select, 1, key) != SQLITE_OK) {
        log::Error("could not read preference \"", key, "\" in ", m_path, ": ", sqlite3_errmsg(m_db));
        return std::nullopt;
    }
    const int rc = sqlite3_step(m_select);
    if (rc == SQLITE_DONE) {
        return std::nullopt;
    }
    if (rc != SQLITE_ROW) {
        log::Error("could not read preference \"", key, "\" in ", m_path, ": ", sqlite3_errmsg(m_db));
        return std::nullopt;
    }
    // A type that is not an integer becomes -1, which matches no code and so ends at the warning
    // below.
    const int type =
        sqlite3_column_type(m_select, 0) == SQLITE_INTEGER ? sqlite3_column_int(m_select, 0) : -1;
    const int storage = sqlite3_column_type(m_select, 1);
    if (type == kTypeInt && storage == SQLITE_INTEGER) {
        const sqlite3_int64 value = sqlite3_column_int64(m_select, 1);
        // SQLite integers have 64 bits: 2147483648 does not fit an int and is reported as
        // unreadable instead of being cut down.
        if (value >= INT_MIN && value <= INT_MAX) {
            return Value(static_cast<int>(value));
        }
    } else if (type == kTypeFloat && (storage == SQLITE_FLOAT || storage == SQLITE_INTEGER)) {
        const double value = sqlite3_column_double(m_select, 1);
        // Converting a finite double beyond float range is undefined, so 1e39 is refused. Infinity
        // exists in both types and passes, so a saved infinite float reads back.
        if (!(value > FLT_MAX || value < -FLT_MAX) || std::isinf(value)) {
            return Value(static_cast<float>(value));
        }
    } else if (type == kTypeString && storage == SQLITE_TEXT) {
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(m_select, 1));
        // The length is asked for after the text, the order SQLite advises, and it keeps any NUL
        // characters inside the string.
        const int bytes = sqlite3_column_bytes(m_select, 1);
        return Value(std::string(text != nullptr ? text : "", static_cast<size_t>(bytes)));
    }
    log::Warning("preference \"", key, "\" in ", m_path,
                 " holds a value that cannot be read; using the default");
    return std::nullopt;
}

// The hook has no result, so the outcome is dropped here; batches call WriteOne directly because
// they need it.
void SqlitePreferenceStore::Write(std::string_view key, const Value& value) {
    WriteOne(key, value);
}

// Binds key, type code and value, then runs the upsert, which replaces the whole row so that type
// and value change together. It opens no transaction: a single save commits by itself, while
// inside WriteAll it joins the open one.
bool SqlitePreferenceStore::WriteOne(std::string_view key, const Value& value) {
    if (m_upsert == nullptr) {
        return false;
    }
    StatementUse use(m_upsert);
    int rc = BindText(m_upsert, 1, key);
    if (const int* i = std::get_if<int>(&value)) {
        // Each bind runs only if the earlier ones succeeded, so `rc` keeps the first error for the
        // check below.
        rc = rc != SQLITE_OK ? rc : sqlite3_bind_int(m_upsert, 2, kTypeInt);
        rc = rc != SQLITE_OK ? rc : sqlite3_bind_int64(m_upsert, 3, *i);
    } else if (const float* f = std::get_if<float>(&value)) {
        rc = rc != SQLITE_OK ? rc : sqlite3_bind_int(m_upsert, 2, kTypeFloat);
        // Every float is exactly representable as a double, so the value reads back unchanged.
        rc = rc != SQLITE_OK ? rc : sqlite3_bind_double(m_upsert, 3, static_cast<double>(*f));
    } else {
        rc = rc != SQLITE_OK ? rc : sqlite3_bind_int(m_upsert, 2, kTypeString);
        rc = rc != SQLITE_OK ? rc : BindText(m_upsert, 3, std::get<std::string>(value));
    }
    if (rc != SQLITE_OK) {
        log::Error("could not save preference \"", key, "\" in ", m_path, ": ", sqlite3_errmsg(m_db));
        return false;
    }
    return Run(m_upsert, key, "save");
}

// Runs SQL without parameters or results, used for transaction control.
bool SqlitePreferenceStore::Exec(const char* sql, const char* what) {
    char* message = nullptr;
    const int rc = sqlite3_exec(m_db, sql, nullptr, nullptr, &message);
    if (rc != SQLITE_OK) {
        log::Error("could not ", what, " in ", m_path, ": ", message != nullptr ? message : sqlite3_errstr(rc));
    }
    // SQLite allocates the message, so it is freed here after logging; freeing null does nothing.
    sqlite3_free(message);
    return rc == SQLITE_OK;
}

bool SqlitePreferenceStore::WriteAll(const std::vector<Entry>& entries) {
    if (m_db == nullptr || m_upsert == nullptr) {
        return false;
    }
    // IMMEDIATE takes the write lock at once, so a file locked elsewhere fails here, after the
    // busy timeout, before any entry is written.
    if (!Exec("BEGIN IMMEDIATE", "begin a batch of preferences")) {
        return false;
    }
    for (const Entry& entry : entries) {
        if (!WriteOne(entry.first, entry.second)) {
            // Undoes the entries already written: if the third of five fails, the first two go
            // back to their old values.
            Exec("ROLLBACK", "roll back a batch of preferences");
            return false;
        }
    }
    if (!Exec("COMMIT", "commit a batch of preferences")) {
        // A failed commit can leave the transaction open, and the next BEGIN would then be refused
        // and later single saves would stay uncommitted.
        Exec("ROLLBACK", "roll back a batch of preferences");
        return false;
    }
    return true;
}

// Looks only for the row, so a key can exist here and still give the default when its stored value
// is unreadable.
bool SqlitePreferenceStore::Contains(std::string_view key) const {
    if (m_exists == nullptr) {
        return false;
    }
    StatementUse use(m_exists);
    if (BindText(m_exists, 1, key) != SQLITE_OK) {
        return false;
    }
    const int rc = sqlite3_step(m_exists);
    if (rc != SQLITE_ROW && rc != SQLITE_DONE) {
        log::Error("could not look up preference \"", key, "\" in ", m_path, ": ", sqlite3_errmsg(m_db));
    }
    // A failed lookup is logged above and then counts as absent.
    return rc == SQLITE_ROW;
}

void SqlitePreferenceStore::Erase(std::string_view key) {
    if (m_delete == nullptr) {
        return;
    }
    StatementUse use(m_delete);
    if (BindText(m_delete, 1, key) != SQLITE_OK) {
        return;
    }
    // Deleting a key that is not there also ends in SQLITE_DONE, so it is no error.
    Run(m_delete, key, "delete");
}

// Removes the rows but keeps the table, so the prepared statements stay usable. It steps the
// statement itself because Run words its message around a key.
void SqlitePreferenceStore::EraseAll() {
    if (m_deleteAll == nullptr) {
        return;
    }
    StatementUse use(m_deleteAll);
    const int rc = sqlite3_step(m_deleteAll);
    if (rc != SQLITE_DONE) {
        log::Error("could not delete the preferences in ", m_path, ": ", sqlite3_errmsg(m_db));
    }
}

} // namespace kast
