/*
 * Keeps typed key-value pairs in one SQLite table, in a file or, when the file cannot be used, in
 * memory. open examines the path with inspect, moves foreign or damaged files aside, and has
 * openFile and prepareSchema make the connection and the prepared statements that getters and
 * setters share. Setters bind their values and end in write, which runs the statement and resets
 * it. Transaction scopes nest by a depth count in the store; close raises a generation number, so
 * scopes begun before a reopen leave the new database alone.
 */
#include "engine/storage/KeyValueStore.h"

#include <sqlite3.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <system_error>

#include "engine/runtime/Log.h"

namespace engine {
namespace fs = std::filesystem;

namespace {
// Stored in the type column; the value column has no affinity, so SQLite keeps what we bind.
constexpr int typeInt = 1;
// These numbers are saved in the files, so changing one would make the getters misread existing
// rows.
constexpr int typeFloat = 2;
constexpr int typeString = 3;

constexpr int schemaVersion = 1;

// Extended codes carry the primary code in the low byte: 267 & 0xff is 11, SQLITE_CORRUPT.
bool isCorruption(int rc) {
    const int primary = rc & 0xff;
    return primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB;
}

// Without colons or spaces it fits in a file name. It counts whole seconds, so two calls can give
// the same text; keepAside numbers such clashes.
std::string utcStamp() {
    const std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    std::tm parts{};
    gmtime_r(&now, &parts);
    char text[32];
    std::strftime(text, sizeof text, "%Y%m%dT%H%M%SZ", &parts);
    return text;
}

// The length is passed because a string_view need not end in NUL, and SQLITE_TRANSIENT makes
// SQLite copy the bytes, so the key need not outlive the call.
void bindKey(sqlite3_stmt* statement, std::string_view key) {
    sqlite3_bind_text(statement, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
}

// Resets the statement when a read leaves scope, however it leaves.
struct ResetOnExit {
    // Borrowed from Statements, which finalizes it. Without the reset a stepped SELECT would hold
    // its read transaction open, and the next bind on it would be refused.
    sqlite3_stmt* statement;
    ~ResetOnExit() {
        sqlite3_reset(statement);
        sqlite3_clear_bindings(statement);
    }
};

// Built by append: GCC 12 warns falsely (-Wrestrict) on "literal" + std::to_string(n).
std::string savepointName(int depth) {
    std::string name = "s";
    name.append(std::to_string(depth));
    return name;
}

// What stands at the store's path, judged without writing to it (opening read-write would
// already change a foreign database: journal mode, our table).
enum class Found { Nothing, Empty, Store, Foreign };

// Goes from cheap to costly: stat, kind of file, read permission, size, then the schema over a
// read-only connection. `why` is filled for Foreign only. A database that cannot be opened or
// listed counts as Store, which leaves the verdict on damage to openFile.
Found inspect(const fs::path& file, std::string& why) {
    struct stat st {};
    if (::stat(file.c_str(), &st) != 0) {
        if (errno == ENOENT) return Found::Nothing;
        why = std::string("cannot be examined: ") + std::strerror(errno);
        return Found::Foreign;
    }
    if (!S_ISREG(st.st_mode)) {
        // A FIFO would block the open for ever; a folder or device is nothing of ours.
        why = S_ISDIR(st.st_mode) ? "it is a folder" : "it is not a regular file";
        return Found::Foreign;
    }
    if (::access(file.c_str(), R_OK) != 0) {
        why = std::string("cannot be read: ") + std::strerror(errno);
        return Found::Foreign;
    }
    // SQLite takes a file of zero bytes for a new database, so openFile can use it where it
    // stands.
    if (st.st_size == 0) return Found::Empty;
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        // A failed open can still hand back a connection, which has to be closed; closing null
        // does nothing.
        sqlite3_close_v2(db);
        return Found::Store;  // damage is judged (and kept aside) by the normal open
    }
    // Our file holds the kv table alone, with our columns (it is made with the file).
    Found found = Found::Store;
    sqlite3_stmt* s = nullptr;
    // sqlite_master also lists indexes, views and triggers, so one of those beside kv makes the
    // file foreign too. The underscore is escaped because LIKE would let it match any character.
    if (sqlite3_prepare_v2(db, "SELECT name FROM sqlite_master WHERE name NOT LIKE 'sqlite\\_%' ESCAPE '\\'", -1, &s,
                           nullptr) == SQLITE_OK) {
        int tables = 0;
        bool kv = false;
        int rc = SQLITE_ROW;
        while ((rc = sqlite3_step(s)) == SQLITE_ROW) {
            const auto* name = reinterpret_cast<const char*>(sqlite3_column_text(s, 0));
            ++tables;
            kv = kv || (name && std::string(name) == "kv");
        }
        // The loop also ends on an error, and then the count may be incomplete and proves nothing.
        if (rc != SQLITE_DONE) {
            // Damaged: the normal open judges it and keeps it aside as such.
        } else if (tables > (kv ? 1 : 0)) {
            // With kv and users the test is 2 > 1, with users alone 1 > 0. An empty schema gives 0
            // > 0 and falls through to the next case.
            why = "an SQLite database of another program (it holds other tables)";
            found = Found::Foreign;
        } else if (!kv) {
            why = "an SQLite database without the progress table";
            found = Found::Foreign;
        }
        sqlite3_finalize(s);
        // Cleared so that the finalize at the end, which accepts null, does not free the same
        // statement twice.
        s = nullptr;
        if (found == Found::Store && kv && sqlite3_prepare_v2(db, "PRAGMA table_info(kv)", -1, &s, nullptr) == SQLITE_OK) {
            std::string columns;
            while (sqlite3_step(s) == SQLITE_ROW) {
                const auto* name = reinterpret_cast<const char*>(sqlite3_column_text(s, 1));
                columns += std::string(name ? name : "") + ",";
            }
            // table_info yields columns in table order, so the same names in another order are
            // refused as well.
            if (columns != "key,type,value,") {
                why = "an SQLite database of another shape (its kv table has other columns)";
                found = Found::Foreign;
            }
        }
    }
    sqlite3_finalize(s);
    sqlite3_close_v2(db);
    return found;
}

// Renames `file` (and its journal files) to "<file>.<label>-<UTC time>"; the new name, or
// empty with `error` set.
fs::path keepAside(const fs::path& file, const char* label, std::error_code& error) {
    const std::string stamp = utcStamp();
    fs::path aside = file;
    aside += std::string(".") + label + "-" + stamp;
    std::error_code ignored;
    // rename would silently replace an existing file, so a free name is sought first: the plain
    // stamp, then "-2", "-3" and so on. symlink_status does not follow links, so a dangling link
    // counts as taken.
    for (int n = 2; fs::exists(fs::symlink_status(aside, ignored)); ++n) {
        aside = file;
        aside += std::string(".") + label + "-" + stamp + "-" + std::to_string(n);
    }
    // The main file moves first; if that fails, the journal files have not been touched and the
    // set stays together.
    fs::rename(file, aside, error);
    if (error) return {};
    // The journal files belong to the file; keep them beside it, under its new name.
    for (const char* suffix : {"-wal", "-shm"}) {
        fs::path from = file, to = aside;
        from += suffix;
        to += suffix;
        if (fs::exists(fs::symlink_status(from, ignored))) fs::rename(from, to, ignored);
    }
    return aside;
}

// Holds the one store behind global(), openGlobal() and openGlobalInMemory(). Once made, the
// object is reopened in place and not replaced, so references to it stay good.
std::unique_ptr<KeyValueStore>& globalInstance() {
    static std::unique_ptr<KeyValueStore> instance;
    return instance;
}
} // namespace

// The statements prepared for one open database, owned here. They must be finalized before the
// connection closes. failureLogged lives here so that each successful open may log one failure
// again.
struct KeyValueStore::Statements {
    sqlite3_stmt* get = nullptr;
    sqlite3_stmt* set = nullptr;
    sqlite3_stmt* remove = nullptr;
    sqlite3_stmt* removeAll = nullptr;
    bool failureLogged = false;

    ~Statements() {
        // Finalizing null does nothing, so a set that was only partly prepared can be destroyed
        // too.
        for (sqlite3_stmt* s : {get, set, remove, removeAll}) sqlite3_finalize(s);
    }
};

KeyValueStore::KeyValueStore() { openMemoryDatabase(); }

KeyValueStore::KeyValueStore(const fs::path& folder) { open(folder); }

KeyValueStore::~KeyValueStore() { close(); }

// Tries XDG_DATA_HOME, then HOME, then the home folder in the user database, and last the current
// folder. An empty variable counts as unset. The path is only computed here; open creates the
// folder.
fs::path KeyValueStore::defaultFolder() {
    // Relative XDG paths are invalid by the base-directory rules and are ignored.
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg && fs::path(xdg).is_absolute())
        return fs::path(xdg) / "crownland";
    const char* home = std::getenv("HOME");
    if (!home || !*home) {
        if (const passwd* entry = getpwuid(getuid())) home = entry->pw_dir;
    }
    if (!home || !*home) return fs::current_path() / "crownland";
    return fs::path(home) / ".local" / "share" / "crownland";
}

// Reads one integer over its own short read-only connection, without making the global store or
// moving a file aside. Only a row saved as an integer counts: a stored float gives the default
// here, whereas getInt would round it.
int32_t KeyValueStore::peekInt(const fs::path& folder, std::string_view key, int32_t defaultValue) {
    const fs::path file = folder / fileName;
    std::string why;
    if (inspect(file, why) != Found::Store) return defaultValue;
    sqlite3* db = nullptr;
    int32_t value = defaultValue;
    if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* s = nullptr;
        if (sqlite3_prepare_v2(db, "SELECT value FROM kv WHERE key = ?1 AND type = ?2", -1, &s, nullptr) == SQLITE_OK) {
            bindKey(s, key);
            sqlite3_bind_int(s, 2, typeInt);
            if (sqlite3_step(s) == SQLITE_ROW)
                value = static_cast<int32_t>(std::clamp<int64_t>(sqlite3_column_int64(s, 0), INT32_MIN, INT32_MAX));
        }
        sqlite3_finalize(s);
    }
    sqlite3_close_v2(db);
    return value;
}

// The first call opens the default folder, so openGlobal or openGlobalInMemory has to come before
// it if that folder should not be touched.
KeyValueStore& KeyValueStore::global() {
    auto& instance = globalInstance();
    if (!instance) instance = std::make_unique<KeyValueStore>(defaultFolder());
    return *instance;
}

KeyValueStore& KeyValueStore::openGlobal(const fs::path& folder) {
    auto& instance = globalInstance();
    if (!instance)
        instance = std::make_unique<KeyValueStore>(folder);
    else
        instance->open(folder);
    return *instance;
}

KeyValueStore& KeyValueStore::openGlobalInMemory() {
    auto& instance = globalInstance();
    if (!instance)
        instance = std::make_unique<KeyValueStore>();
    else
        instance->openInMemory();
    return *instance;
}

// An in-memory store has nothing to flush and answers true while its database is open. A
// checkpoint can fail when another connection is using the database; the commits then remain in
// the log.
bool KeyValueStore::sync() {
    if (!db_ || inMemory()) return db_ != nullptr;
    if (depth_ > 0) return false;  // what is open is not written yet
    // Copies the log into the file, waiting for the disk, and empties the log.
    if (sqlite3_wal_checkpoint_v2(db_, nullptr, SQLITE_CHECKPOINT_TRUNCATE, nullptr, nullptr) != SQLITE_OK) {
        reportFailure("sync");
        return false;
    }
    return true;
}

void KeyValueStore::close() {
    // Statements go first: sqlite3_close_v2 keeps a connection alive in the background until its
    // last statement is finalized.
    statements_.reset();
    if (db_) sqlite3_close_v2(db_);  // rolls back an open transaction
    db_ = nullptr;
    folder_.clear();
    file_.clear();
    depth_ = 0;
    refusing_ = 0;
    // Transaction objects may outlive this call. They compare their saved generation with this one
    // and then leave the depth and refusal counts, just set to zero, alone.
    ++generation_;
}

void KeyValueStore::openInMemory() {
    close();
    openMemoryDatabase();
}

void KeyValueStore::openMemoryDatabase() {
    std::string problem;
    if (sqlite3_open_v2(":memory:", &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK ||
        !prepareSchema(problem)) {
        // Only out of memory gets here; the getters then answer defaults.
        Log::error("[Store] cannot create an in-memory store: " + problem);
    }
}

// Ends with a usable file or falls back to memory, and reports trouble by log, not by return
// value. The order matters: inspect must run before openFile, which would write to the database,
// and a foreign file must be out of the way before a new one is made under its name.
void KeyValueStore::open(const fs::path& folder) {
    close();
    std::error_code ec;
    fs::create_directories(folder, ec);
    const fs::path file = folder / fileName;
    std::string problem;
    bool corrupt = false;
    if (!ec) {
        std::string why;
        const Found found = inspect(file, why);
        if (found == Found::Empty) {
            Log::warning("[Store] " + file.string() + " is empty (a save cut short?); starting with an empty store");
        } else if (found == Found::Foreign) {
            std::error_code moveError;
            const fs::path aside = keepAside(file, "foreign", moveError);
            if (moveError) {
                Log::error("[Store] " + file.string() + " is not a progress store (" + why + ") and cannot be moved aside (" +
                           moveError.message() + "); it is left untouched and progress is kept in memory only");
                // folder_ and file_ are still empty from close, so the store does not name the
                // file it left alone.
                openMemoryDatabase();
                return;
            }
            Log::error("[Store] " + file.string() + " is not a progress store (" + why + "); kept untouched as " +
                       aside.string() + ", starting with an empty store");
        }
    }
    if (ec) {
        problem = "cannot create the folder: " + ec.message();
    } else if (openFile(file, problem, corrupt)) {
        // Set only once the file is open and its schema ready; the paths that end in memory leave
        // both empty.
        folder_ = folder;
        file_ = file;
        return;
    }

    if (corrupt) {
        // openFile has closed its connection by now, so the file can be renamed, and the second
        // try creates a new one under the old name.
        std::error_code moveError;
        const fs::path aside = keepAside(file, "corrupt", moveError);
        if (!moveError) {
            std::string reopenProblem;
            bool stillCorrupt = false;
            if (openFile(file, reopenProblem, stillCorrupt)) {
                Log::error("[Store] " + file.string() + " is damaged (" + problem + "); kept as " +
                           aside.string() + ", starting with an empty store");
                folder_ = folder;
                file_ = file;
                return;
            }
            problem += "; kept as " + aside.string() + ", but a new file cannot be made: " + reopenProblem;
        } else {
            problem += "; cannot move it aside: " + moveError.message();
        }
        Log::error("[Store] " + file.string() + " is damaged (" + problem +
                   "); progress is kept in memory only and is not saved");
        openMemoryDatabase();
        return;
    }

    Log::error("[Store] cannot write " + file.string() + " (" + problem +
               "); progress is kept in memory only and is not saved");
    // The memory store is made first, so there is one to fall back on if nothing can be copied
    // from the file.
    openMemoryDatabase();
    // A readable but unwritable file still gives this session the saved progress.
    sqlite3* source = nullptr;
    if (!ec && fs::exists(file, ec) &&
        sqlite3_open_v2(file.c_str(), &source, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        // The copy replaces the whole content of db_, so the statements made for the old content
        // are dropped; prepareSchema below makes new ones.
        statements_.reset();
        if (sqlite3_backup* copy = sqlite3_backup_init(db_, "main", source, "main")) {
            // -1 asks for all remaining pages in one step.
            sqlite3_backup_step(copy, -1);
            sqlite3_backup_finish(copy);
        }
        std::string ignored;
        if (!prepareSchema(ignored)) {
            // Not our schema after all: start empty.
            sqlite3_close_v2(db_);
            db_ = nullptr;
            openMemoryDatabase();
        }
    }
    if (source) sqlite3_close_v2(source);
}

// On success db_ and statements_ are ready. On failure both are empty again, `problem` holds the
// reason, and `corrupt` tells open whether to move the file aside (damage) or leave it in place
// (no permission, locked, disk trouble).
bool KeyValueStore::openFile(const fs::path& file, std::string& problem, bool& corrupt) {
    corrupt = false;
    const int rc = sqlite3_open_v2(file.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (rc == SQLITE_OK) {
        sqlite3_extended_result_codes(db_, 1);
        // Another process of the game may hold the write lock for a moment.
        sqlite3_busy_timeout(db_, 2000);
        // SQLite may open a file it cannot write as read-only and still return OK, so this is
        // asked before prepareSchema tries to write.
        if (sqlite3_db_readonly(db_, "main") == 1) {
            problem = "the file is read-only";
        } else if (prepareSchema(problem)) {
            return true;
        } else {
            // Must run before the connection is closed below, as the error code is read from it.
            // rfind(text, 0) == 0 tests for a prefix; both prefixes are written by prepareSchema,
            // so their wording has to change in both places.
            corrupt = isCorruption(sqlite3_extended_errcode(db_)) || problem.rfind("quick_check", 0) == 0 ||
                      problem.rfind("not a progress store", 0) == 0;
        }
    } else {
        // db_ is null when SQLite had no memory even for the connection, and then only the code
        // can be put into words.
        problem = db_ ? sqlite3_errmsg(db_) : sqlite3_errstr(rc);
        corrupt = isCorruption(rc);
    }
    statements_.reset();
    sqlite3_close_v2(db_);
    db_ = nullptr;
    return false;
}

// Checks the database, sets the journal mode, creates the table if needed and prepares the
// statements, for files and memory alike. It can run again on a filled database, as open does
// after copying one, because IF NOT EXISTS keeps the existing rows.
bool KeyValueStore::prepareSchema(std::string& problem) {
    auto fail = [&](const char* prefix = nullptr) {
        problem = prefix ? std::string(prefix) + sqlite3_errmsg(db_) : sqlite3_errmsg(db_);
        return false;
    };

    // quick_check first: a file that is not a database fails here with SQLITE_NOTADB.
    sqlite3_stmt* check = nullptr;
    if (sqlite3_prepare_v2(db_, "PRAGMA quick_check", -1, &check, nullptr) != SQLITE_OK) return fail();
    const int rc = sqlite3_step(check);
    if (rc == SQLITE_ROW) {
        const auto* verdict = reinterpret_cast<const char*>(sqlite3_column_text(check, 0));
        const std::string result = verdict ? verdict : "";
        // A sound database gives the single row "ok"; otherwise the rows describe faults, and the
        // first is enough for the message.
        if (result != "ok") {
            sqlite3_finalize(check);
            problem = "quick_check: " + result;
            return false;
        }
    }
    sqlite3_finalize(check);
    if (rc != SQLITE_ROW && rc != SQLITE_DONE) return fail();

    // WAL with NORMAL sync: a commit is in the log when it returns, which the system keeps
    // however the process ends, without waiting for the disk on every small change; sync() (and the
    // checkpoint at close) waits for it. A torn write is never visible. Where WAL is unavailable
    // SQLite keeps the rollback journal, which gives the same guarantees.
    if (sqlite3_exec(db_, "PRAGMA journal_mode=WAL", nullptr, nullptr, nullptr) != SQLITE_OK) return fail();
    if (sqlite3_exec(db_, "PRAGMA synchronous=NORMAL", nullptr, nullptr, nullptr) != SQLITE_OK) return fail();

    const std::string create =
        "CREATE TABLE IF NOT EXISTS kv (key TEXT PRIMARY KEY NOT NULL, type INTEGER NOT NULL, value) "
        "WITHOUT ROWID; PRAGMA user_version=" + std::to_string(schemaVersion) + ";";
    if (sqlite3_exec(db_, create.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK) return fail();

    auto s = std::make_unique<Statements>();
    auto prepare = [&](const char* sql, sqlite3_stmt** out) {
        // The persistent flag tells SQLite that these statements will be kept and reused for long.
        return sqlite3_prepare_v3(db_, sql, -1, SQLITE_PREPARE_PERSISTENT, out, nullptr) == SQLITE_OK;
    };
    if (!prepare("SELECT type, value FROM kv WHERE key = ?1", &s->get) ||
        !prepare("INSERT INTO kv (key, type, value) VALUES (?1, ?2, ?3) "
                 "ON CONFLICT (key) DO UPDATE SET type = excluded.type, value = excluded.value",
                 &s->set) ||
        !prepare("DELETE FROM kv WHERE key = ?1", &s->remove) || !prepare("DELETE FROM kv", &s->removeAll)) {
        // An SQLite file whose kv table has some other shape.
        return fail("not a progress store: ");
    }
    // Handed over only when all four are prepared. The getters and setters rely on this: they test
    // statements_ alone and not the single pointers.
    statements_ = std::move(s);
    return true;
}

// Logs the first failure only, so a full disk does not fill the log with a line for each write.
// Call it before another SQLite call on db_ replaces the error message.
void KeyValueStore::reportFailure(const char* what) const {
    if (!statements_ || statements_->failureLogged) return;
    statements_->failureLogged = true;
    const std::string where = inMemory() ? std::string("the in-memory store") : file_.string();
    Log::error(std::string("[Store] ") + what + " failed in " + where + ": " + (db_ ? sqlite3_errmsg(db_) : "closed") +
               " (further failures of this store are not logged)");
}

bool KeyValueStore::exec(const char* sql) {
    if (!db_) return false;
    if (sqlite3_exec(db_, sql, nullptr, nullptr, nullptr) == SQLITE_OK) return true;
    reportFailure(sql);
    return false;
}

namespace {
// One hook for all stores of the process; null means none.
KeyValueStore::DurableHook durableHook = nullptr;
}  // namespace

void KeyValueStore::setDurableHook(DurableHook hook) { durableHook = hook; }

// Called when a change is committed and not merely made: by write outside a transaction, and by
// commit for the outermost scope. Three writes in one transaction thus call the hook once, with
// the file's path.
void KeyValueStore::landed() const {
    if (durableHook && !inMemory()) durableHook(file_);
}

// Expects a statement with its parameters bound and leaves it reset and unbound on each way out,
// refusal included. SQLITE_DONE means it ran, not that a row changed.
bool KeyValueStore::write(sqlite3_stmt* statement, std::string_view key) {
    ResetOnExit reset{statement};
    if (refusing_ > 0) return false;  // inside a transaction scope that never began
    if (sqlite3_step(statement) == SQLITE_DONE) {
        if (depth_ == 0) landed();
        return true;
    }
    reportFailure(("writing \"" + std::string(key) + "\"").c_str());
    return false;
}

// Lasts until the next open, since openFile sets its own 2000 ms on the new connection.
void KeyValueStore::setBusyTimeout(int milliseconds) {
    if (db_) sqlite3_busy_timeout(db_, milliseconds);
}

bool KeyValueStore::hasKey(std::string_view key) const { return typeOf(key) != ValueType::None; }

// Judges by the type column alone. None stands for a missing key, a type number not known here, a
// failed read or a closed store.
KeyValueStore::ValueType KeyValueStore::typeOf(std::string_view key) const {
    if (!statements_) return ValueType::None;
    sqlite3_stmt* s = statements_->get;
    ResetOnExit reset{s};
    bindKey(s, key);
    if (sqlite3_step(s) != SQLITE_ROW) return ValueType::None;
    switch (sqlite3_column_int(s, 0)) {
    case typeInt: return ValueType::Int;
    case typeFloat: return ValueType::Float;
    case typeString: return ValueType::String;
    default: return ValueType::None;
    }
}

// Converts between number types: a stored float is rounded, so 2.5 gives 2 and 3.5 gives 4. A
// stored string is not parsed and gives the default.
int32_t KeyValueStore::getInt(std::string_view key, int32_t defaultValue) const {
    if (!statements_) return defaultValue;
    sqlite3_stmt* s = statements_->get;
    ResetOnExit reset{s};
    bindKey(s, key);
    if (sqlite3_step(s) != SQLITE_ROW || sqlite3_column_type(s, 1) == SQLITE_NULL) return defaultValue;
    const int type = sqlite3_column_int(s, 0);
    if (type == typeInt) {
        const int64_t v = sqlite3_column_int64(s, 1);
        // The column holds 64 bits, so a larger number from elsewhere is limited, not wrapped:
        // 3000000000 gives 2147483647.
        return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
    }
    if (type == typeFloat) {
        const double v = sqlite3_column_double(s, 1);
        // NaN has to go before the clamp, which lets it through, and turning NaN into an integer
        // is undefined.
        if (std::isnan(v)) return defaultValue;
        // rint rounds halves to even in the default rounding mode.
        return static_cast<int32_t>(std::clamp(std::rint(v), double(INT32_MIN), double(INT32_MAX)));
    }
    return defaultValue;
}

float KeyValueStore::getFloat(std::string_view key, float defaultValue) const {
    if (!statements_) return defaultValue;
    sqlite3_stmt* s = statements_->get;
    ResetOnExit reset{s};
    bindKey(s, key);
    if (sqlite3_step(s) != SQLITE_ROW || sqlite3_column_type(s, 1) == SQLITE_NULL) return defaultValue;
    const int type = sqlite3_column_int(s, 0);
    // A float has 24 significant bits, so large integers lose their last digits: 16777217 reads
    // back as 16777216.
    if (type == typeInt) return static_cast<float>(sqlite3_column_int64(s, 1));
    if (type == typeFloat) return static_cast<float>(sqlite3_column_double(s, 1));
    return defaultValue;
}

// Numbers are not turned into text: a key saved by setInt or setFloat gives the default.
std::string KeyValueStore::getString(std::string_view key, std::string_view defaultValue) const {
    if (!statements_) return std::string(defaultValue);
    sqlite3_stmt* s = statements_->get;
    ResetOnExit reset{s};
    bindKey(s, key);
    if (sqlite3_step(s) != SQLITE_ROW || sqlite3_column_int(s, 0) != typeString ||
        sqlite3_column_type(s, 1) == SQLITE_NULL)
        return std::string(defaultValue);
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(s, 1));
    // The length comes from SQLite, so text with a NUL inside is returned whole. column_text has
    // to be called before column_bytes, because it may convert the value and change its size.
    return std::string(text, static_cast<size_t>(sqlite3_column_bytes(s, 1)));
}

// The statement inserts or overwrites, and it replaces the type along with the value, so a key
// that held text becomes an integer.
bool KeyValueStore::setInt(std::string_view key, int32_t value) {
    if (!statements_) return false;
    sqlite3_stmt* s = statements_->set;
    bindKey(s, key);
    sqlite3_bind_int(s, 2, typeInt);
    sqlite3_bind_int64(s, 3, value);
    return write(s, key);
}

bool KeyValueStore::setFloat(std::string_view key, float value) {
    if (!statements_) return false;
    if (std::isnan(value)) {
        // SQLite would store NaN as NULL; a NaN in saved progress is a fault upstream anyway.
        Log::warning("[Store] refused to store NaN under \"" + std::string(key) + "\"");
        return false;
    }
    sqlite3_stmt* s = statements_->set;
    bindKey(s, key);
    sqlite3_bind_int(s, 2, typeFloat);
    // Widening a float to double is exact, so getFloat returns the very value that was set.
    sqlite3_bind_double(s, 3, value);
    return write(s, key);
}

bool KeyValueStore::setString(std::string_view key, std::string_view value) {
    if (!statements_) return false;
    sqlite3_stmt* s = statements_->set;
    bindKey(s, key);
    sqlite3_bind_int(s, 2, typeString);
    sqlite3_bind_text(s, 3, value.data(), static_cast<int>(value.size()), SQLITE_TRANSIENT);
    return write(s, key);
}

// Deleting a key that does not exist also succeeds, since the statement still runs to its end.
bool KeyValueStore::deleteKey(std::string_view key) {
    if (!statements_) return false;
    sqlite3_stmt* s = statements_->remove;
    bindKey(s, key);
    return write(s, key);
}

bool KeyValueStore::deleteAll() {
    if (!statements_) return false;
    // "*" is not a pattern; it only stands in for the key in a failure message.
    return write(statements_->removeAll, "*");
}

// Transactions: the outermost scope is BEGIN IMMEDIATE ... COMMIT, inner scopes are savepoints.
// The SQL is built from the depth only; nothing of the caller's goes into it.

KeyValueStore::Transaction::Transaction(KeyValueStore& store)
    : store_(&store), generation_(store.generation_), depth_(store.depth_ + 1), open_(false), refusing_(false) {
    // The first scope has depth 1 and begins the transaction; the next runs "SAVEPOINT s2".
    // IMMEDIATE takes the write lock now, so a busy database shows here and not at some write in
    // the middle.
    const std::string sql = depth_ == 1 ? "BEGIN IMMEDIATE" : "SAVEPOINT " + savepointName(depth_);
    open_ = store.exec(sql.c_str());
    if (open_) {
        store.depth_ = depth_;
    } else {
        // The scope could not begin, so its writes must not slip through one by one as separate
        // commits. The count makes write refuse until each such scope has ended.
        refusing_ = true;
        ++store.refusing_;
    }
}

// Does nothing after commit or rollback, as both clear the flags; a scope left by return or
// exception is undone.
KeyValueStore::Transaction::~Transaction() { rollback(); }

// Ends the scope whatever the result, so a second call returns false. True from an inner scope
// means only that its changes joined the outer one, whose rollback still discards them. Inner
// scopes have to end before outer ones.
bool KeyValueStore::Transaction::commit() {
    if (refusing_) {
        refusing_ = false;
        // After a reopen the count has been set to zero, and lowering it would make it negative.
        if (store_->generation_ == generation_) --store_->refusing_;
        return false;
    }
    if (!open_) return false;
    open_ = false;
    if (store_->generation_ != generation_) return false;  // the store was reopened: already rolled back
    // Lowered before the SQL runs, so the count matches the outer scope even when the statement
    // fails.
    store_->depth_ = depth_ - 1;
    const std::string sql = depth_ == 1 ? "COMMIT" : "RELEASE " + savepointName(depth_);
    if (store_->exec(sql.c_str())) {
        // The hook waits for the outermost commit, because a released savepoint is not yet in the
        // database for good.
        if (depth_ == 1) store_->landed();
        return true;
    }
    // A failed COMMIT may leave the transaction open; undo it so the store stays usable.
    if (depth_ == 1 && !sqlite3_get_autocommit(store_->db_)) store_->exec("ROLLBACK");
    return false;
}

// Safe to call more than once: the first call clears the flags and later ones return early. A
// refused scope has nothing to undo and only withdraws its refusal.
void KeyValueStore::Transaction::rollback() {
    if (refusing_) {
        refusing_ = false;
        if (store_->generation_ == generation_) --store_->refusing_;
        return;
    }
    if (!open_) return;
    open_ = false;
    if (store_->generation_ != generation_) return;
    store_->depth_ = depth_ - 1;
    if (depth_ == 1) {
        // SQLite rolls back by itself on some errors, such as a full disk. It is then in
        // autocommit mode again, and a further ROLLBACK would fail and be logged.
        if (!sqlite3_get_autocommit(store_->db_)) store_->exec("ROLLBACK");
    } else {
        const std::string name = savepointName(depth_);
        // ROLLBACK TO undoes the changes but leaves the savepoint on the stack, so RELEASE has to
        // remove it.
        store_->exec(("ROLLBACK TO " + name + "; RELEASE " + name).c_str());
    }
}

} // namespace engine
