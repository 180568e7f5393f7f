/*
 * Exercises KeyValueStore against real SQLite files in a temporary folder, mostly by writing,
 * closing and opening the same folder again to see what lasted. Helpers write and check typed
 * entries, and LogCapture counts "[Store]" lines, so many tests also pin down how often the store
 * speaks up. Later tests put damaged or foreign files in the store's place and expect them to be
 * set aside. The last ones fork a writer, kill it with SIGKILL and inspect what a new store finds.
 * The global store and the durable hook outlive a test, so the tests that use them put them back.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <limits>
#include <optional>
#include <random>
#include <signal.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <variant>
#include <vector>

#include <sqlite3.h>
#include <sys/stat.h>

#include "engine/runtime/Log.h"
#include "engine/storage/KeyValueStore.h"
#include "support/TempFolder.h"

using engine::KeyValueStore;
using engine::LogCapture;
namespace fs = std::filesystem;

namespace {

// Built by append: GCC 12 warns falsely (-Wrestrict) on "literal" + std::to_string(n).
std::string numbered(const char* prefix, int n) {
    std::string text = prefix;
    text.append(std::to_string(n));
    return text;
}

using Value = std::variant<int32_t, float, std::string>;

struct Entry {
    std::string key;
    Value value;
};

// Keys and values that would break a store that splices text into SQL or stops at NUL bytes.
std::vector<Entry> awkwardEntries() {
    // The two entries with a NUL pass their length (3 + 1 + 3 = 7 and 3 + 1 + 5 = 9), because a
    // std::string built from a plain literal would end at the NUL.
    return {
        {"Level.027!5#", int32_t{7}},
        {"Me.Gold.RC1.2-0", int32_t{INT32_MAX}},
        {"min", int32_t{INT32_MIN}},
        {"zero", int32_t{0}},
        {"Difficulty.Adaptive.WinSpree", 0.1f},
        {"negzero", -0.0f},
        {"inf", std::numeric_limits<float>::infinity()},
        {"tiny", std::numeric_limits<float>::denorm_min()},
        {"'); DROP TABLE kv; --", std::string("x'); DELETE FROM kv; --")},
        {"empty", std::string()},
        {"", std::string("empty key")},
        {std::string("nul\0key", 7), std::string("nul\0value", 9)},
        {"unicode", std::string("Krone \xe2\x99\x9b \xf0\x9f\x8f\xb0")},
        {"long", std::string(100000, 'q')},
    };
}

// Just one get_if matches, so one setter runs. ASSERT_TRUE returns from this helper alone: after a
// refused write the calling test carries on with its next line.
void put(KeyValueStore& store, const Entry& e) {
    bool written = false;
    if (auto* i = std::get_if<int32_t>(&e.value)) written = store.setInt(e.key, *i);
    if (auto* f = std::get_if<float>(&e.value)) written = store.setFloat(e.key, *f);
    if (auto* s = std::get_if<std::string>(&e.value)) written = store.setString(e.key, *s);
    ASSERT_TRUE(written) << "key \"" << e.key << "\"";
}

// Checks type and value separately, since a read can convert between numbers. The defaults passed
// here (-5, -5.0f, "default") occur in no awkward entry, so a read that falls back to its default
// cannot pass for the stored value.
void expectStored(const KeyValueStore& store, const Entry& e) {
    SCOPED_TRACE("key \"" + e.key + "\"");
    ASSERT_TRUE(store.hasKey(e.key));
    if (auto* i = std::get_if<int32_t>(&e.value)) {
        EXPECT_EQ(store.typeOf(e.key), KeyValueStore::ValueType::Int);
        EXPECT_EQ(store.getInt(e.key, -5), *i);
    }
    if (auto* f = std::get_if<float>(&e.value)) {
        EXPECT_EQ(store.typeOf(e.key), KeyValueStore::ValueType::Float);
        const float got = store.getFloat(e.key, -5.0f);
        EXPECT_EQ(got, *f);
        // -0.0f == 0.0f holds, so the comparison above would miss a lost minus sign in the
        // "negzero" entry.
        EXPECT_EQ(std::signbit(got), std::signbit(*f));
    }
    if (auto* s = std::get_if<std::string>(&e.value)) {
        EXPECT_EQ(store.typeOf(e.key), KeyValueStore::ValueType::String);
        EXPECT_EQ(store.getString(e.key, "default"), *s);
    }
}

// Reads in binary so the bytes can be compared one for one. A file that cannot be opened gives an
// empty string, not an error.
std::string readBytes(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Lists the damaged files set aside, but not a "-wal" or "-shm" moved along with one; those would
// raise the count above the single file the tests expect.
std::vector<fs::path> asideFiles(const fs::path& folder) {
    std::vector<fs::path> found;
    for (const auto& item : fs::directory_iterator(folder))
    {
        const std::string name = item.path().filename().string();
        const bool journal = name.ends_with("-wal") || name.ends_with("-shm");
        // rfind with start position 0 can match at the beginning only, which makes it a prefix
        // test.
        if (name.rfind(std::string(KeyValueStore::fileName) + ".corrupt-", 0) == 0 && !journal)
            found.push_back(item.path());
    }
    return found;
}

int storeLines(const LogCapture& log) { return log.count("[Store]"); }

class KeyValueStoreTest : public ::testing::Test {
protected:
    // Must stay the first member: folder and file are built from it in declaration order. The
    // profile folder itself is not created here, so a test that needs it beforehand creates it.
    testsupport::TempFolder temp;
    fs::path folder = temp / "profile";
    fs::path file = folder / KeyValueStore::fileName;
};

TEST_F(KeyValueStoreTest, AwkwardKeysAndValuesRoundTripAndSurviveReopening) {
    LogCapture log;
    const auto entries = awkwardEntries();
    {
        KeyValueStore store(folder);  // the folder does not exist yet
        ASSERT_FALSE(store.inMemory());
        EXPECT_EQ(store.file(), file);
        // All entries are written before the first is read back, so a key that overwrote another
        // one, or a value that damaged the table, shows up in the second loop.
        for (const auto& e : entries) put(store, e);
        for (const auto& e : entries) expectStored(store, e);
    }
    KeyValueStore reopened(folder);
    for (const auto& e : entries) expectStored(reopened, e);
    // Creating the folder and reopening an intact store are ordinary events and must log nothing.
    EXPECT_EQ(storeLines(log), 0);
}

TEST_F(KeyValueStoreTest, WritesGoToTheLogAndSyncPutsThemInTheFileItself) {
    KeyValueStore store(folder);
    ASSERT_TRUE(store.setInt("gold", 120));
    ASSERT_TRUE(store.setInt("gold", 130));
    // The database file alone, as a power cut before any checkpoint might leave it.
    auto fileAlone = [&](const char* name) {
        const fs::path other = temp / name;
        fs::create_directories(other);
        // Copies the main file without its "-wal", so the store opened on the copy sees only what
        // has reached the main file.
        fs::copy_file(file, other / KeyValueStore::fileName);
        return KeyValueStore(other).getInt("gold", -1);
    };
    // -1 is the default given to getInt: neither 120 nor 130 is in the copied file yet.
    EXPECT_EQ(fileAlone("before"), -1) << "a write does not wait for the file";
    {
        // A sync inside an open transaction must be refused. The rollback then drops 140, which is
        // why the later copy is expected to hold 130.
        KeyValueStore::Transaction tx(store);
        ASSERT_TRUE(store.setInt("gold", 140));
        EXPECT_FALSE(store.sync()) << "nothing half-done goes to the disk";
        tx.rollback();
    }
    EXPECT_TRUE(store.sync());
    EXPECT_EQ(fileAlone("after"), 130);
    // The log must still exist, with length zero: file_size throws for a missing file. This holds
    // only while the store is open, as closing it removes the log.
    EXPECT_EQ(fs::file_size(fs::path(file.string() + "-wal")), 0u);
    // With no file behind it there is nothing to carry over, and that counts as success.
    KeyValueStore memory;
    EXPECT_TRUE(memory.sync());
}

TEST_F(KeyValueStoreTest, MissingKeysGiveDefaultsAndDeletesPersist) {
    {
        KeyValueStore store(folder);
        EXPECT_FALSE(store.hasKey("Level.027!5#"));
        EXPECT_EQ(store.typeOf("Level.027!5#"), KeyValueStore::ValueType::None);
        EXPECT_EQ(store.getInt("Level.027!5#", 1), 1);
        EXPECT_EQ(store.getFloat("spree", 0.25f), 0.25f);
        EXPECT_EQ(store.getString("name", "none"), "none");

        ASSERT_TRUE(store.setInt("a", 1));
        ASSERT_TRUE(store.setInt("b", 2));
        ASSERT_TRUE(store.setInt("c", 3));
        ASSERT_TRUE(store.deleteKey("a"));
        // Deleting a key that does not exist leaves the wanted state, so it reports success.
        ASSERT_TRUE(store.deleteKey("never there"));
    }
    {
        // A second store on the same folder shows that the deletion of "a" reached the file and
        // did not just change the first object. The third one below does the same for deleteAll().
        KeyValueStore store(folder);
        EXPECT_FALSE(store.hasKey("a"));
        EXPECT_EQ(store.getInt("b"), 2);
        ASSERT_TRUE(store.deleteAll());
    }
    KeyValueStore store(folder);
    EXPECT_FALSE(store.hasKey("b"));
    EXPECT_FALSE(store.hasKey("c"));
}

TEST_F(KeyValueStoreTest, ReadsAcrossTypesConvertNumbersAndNeverParseText) {
    struct Case {
        const char* name;
        Value stored;
        // The expected result of each getter on the same stored value. A number read as text and
        // text read as a number give the caller's default, even for text such as "12".
        int32_t asInt;     // default -99
        float asFloat;     // default -99
        std::string asString;  // default "dflt"
    };
    // 16777217 is 2^24 + 1, one more than a float's 24-bit significand can hold, so it reads as
    // 16777216.0f. Ties go to the even neighbour: 2.5 gives 2, 3.5 gives 4 and -2.5 gives -2.
    // Floats beyond the int32_t range stop at INT32_MAX or INT32_MIN, because converting them
    // directly would be undefined behaviour in C++.
    const Case cases[] = {
        {"int as float", int32_t{7}, 7, 7.0f, "dflt"},
        {"big int as float", int32_t{16777217}, 16777217, 16777216.0f, "dflt"},
        {"float rounds to nearest", 2.75f, 3, 2.75f, "dflt"},
        {"half rounds to even (down)", 2.5f, 2, 2.5f, "dflt"},
        {"half rounds to even (up)", 3.5f, 4, 3.5f, "dflt"},
        {"negative half", -2.5f, -2, -2.5f, "dflt"},
        {"huge float clamps", 1e20f, INT32_MAX, 1e20f, "dflt"},
        {"huge negative clamps", -1e20f, INT32_MIN, -1e20f, "dflt"},
        {"infinity clamps", std::numeric_limits<float>::infinity(), INT32_MAX,
         std::numeric_limits<float>::infinity(), "dflt"},
        {"numeric text stays text", std::string("12"), -99, -99.0f, "12"},
    };
    KeyValueStore store(folder);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The key is the same in each case, so a put must also replace the value and type left by
        // the case before.
        put(store, {"k", c.stored});
        EXPECT_EQ(store.getInt("k", -99), c.asInt);
        EXPECT_EQ(store.getFloat("k", -99.0f), c.asFloat);
        EXPECT_EQ(store.getString("k", "dflt"), c.asString);
    }
    // Writing another type replaces the type, not just the value.
    ASSERT_TRUE(store.setString("k", "text"));
    ASSERT_TRUE(store.setInt("k", 5));
    EXPECT_EQ(store.typeOf("k"), KeyValueStore::ValueType::Int);
    // Had the old "text" survived beside the new int, this read would return it instead of the
    // default.
    EXPECT_EQ(store.getString("k", "dflt"), "dflt");
}

TEST_F(KeyValueStoreTest, NaNIsRefusedAndTheOldValueKept) {
    KeyValueStore store(folder);
    ASSERT_TRUE(store.setFloat("spree", 1.5f));
    // Capturing starts after the valid write, so the one line counted below belongs to the
    // refusal.
    LogCapture log;
    EXPECT_FALSE(store.setFloat("spree", std::nanf("")));
    EXPECT_EQ(store.getFloat("spree"), 1.5f);
    EXPECT_EQ(log.count("NaN"), 1);
}

TEST_F(KeyValueStoreTest, TransactionsLandTogetherOrNotAtAll) {
    {
        KeyValueStore store(folder);
        ASSERT_TRUE(store.setInt("gold", 100));
        ASSERT_TRUE(store.setInt("upgrade", 1));

        {  // abandoned: nothing lands
            // Neither commit() nor rollback() is called on this scope, so leaving the block has to
            // undo both writes.
            auto tx = store.transaction();
            ASSERT_TRUE(store.setInt("gold", 40));
            ASSERT_TRUE(store.setInt("upgrade", 2));
            EXPECT_EQ(store.getInt("gold"), 40);  // the scope sees its own writes
        }
        EXPECT_EQ(store.getInt("gold"), 100);
        EXPECT_EQ(store.getInt("upgrade"), 1);

        {  // committed, with an inner scope rolled back
            auto tx = store.transaction();
            ASSERT_TRUE(store.setInt("gold", 40));
            {
                // Inner scopes nest in tx: this rollback undoes 99 but leaves the outer write of
                // 40 in place. The next inner scope commits 2, which becomes lasting only through
                // tx.commit().
                KeyValueStore::Transaction inner(store);
                ASSERT_TRUE(store.setInt("upgrade", 99));
                inner.rollback();
            }
            {
                KeyValueStore::Transaction inner(store);
                ASSERT_TRUE(store.setInt("upgrade", 2));
                ASSERT_TRUE(inner.commit());
            }
            ASSERT_TRUE(tx.commit());
            EXPECT_FALSE(tx.commit());  // once only
        }
    }
    KeyValueStore store(folder);
    EXPECT_EQ(store.getInt("gold"), 40);
    EXPECT_EQ(store.getInt("upgrade"), 2);

    // Reopening the store under an open scope rolls it back; its commit then reports failure.
    auto tx = store.transaction();
    ASSERT_TRUE(store.setInt("gold", 0));
    // The open scope tx still refers to this store while its transaction is gone. Its commit must
    // return false and not touch the reopened file, where gold is still 40.
    store.open(folder);
    EXPECT_FALSE(tx.commit());
    EXPECT_EQ(store.getInt("gold"), 40);
    ASSERT_TRUE(store.setInt("gold", 41));  // and the store is usable
    EXPECT_EQ(store.getInt("gold"), 41);
}

// A browser copies the file to lasting storage from this hook: it must run once per landed
// write or outermost commit, never inside a transaction, and see the new value in the file.
TEST_F(KeyValueStoreTest, DurableHookRunsOnceTheFileHoldsEachCommit) {
    // Both variables are static because the hook lambda captures nothing and can reach only
    // objects of static lifetime. They are set anew at the start since statics keep their contents
    // if the test is repeated in one process.
    static std::vector<int32_t> seen;  // "gold" as a second connection reads the file
    static fs::path watched;
    seen.clear();
    watched = folder;
    KeyValueStore::setDurableHook([](const fs::path& f) {
        EXPECT_EQ(f, watched / KeyValueStore::fileName);
        // Opens the file again from within the hook. Another connection sees committed data only,
        // so a hook that ran too early would record the old value.
        seen.push_back(KeyValueStore(watched).getInt("gold", -1));
    });
    {
        KeyValueStore store(folder);
        ASSERT_TRUE(store.setInt("gold", 10));
        {
            auto tx = store.transaction();
            ASSERT_TRUE(store.setInt("gold", 20));
            ASSERT_TRUE(store.setInt("gold", 30));
            {
                KeyValueStore::Transaction inner(store);
                ASSERT_TRUE(store.setInt("gold", 40));
                ASSERT_TRUE(inner.commit());
            }
            // The single entry is the 10 written before the scope. The inner commit adds none,
            // because its changes can still be undone by the outer scope.
            EXPECT_EQ(seen.size(), 1u);  // nothing while the scope is open
            ASSERT_TRUE(tx.commit());
        }
        {
            auto tx = store.transaction();
            ASSERT_TRUE(store.setInt("gold", 50));
        }  // rolled back: nothing to carry
        ASSERT_TRUE(store.deleteKey("gold"));
        KeyValueStore memory;
        ASSERT_TRUE(memory.setInt("gold", 60));  // no file, no hook
    }
    // The hook is shared by all stores in the process; left in place, it would run for the writes
    // of later tests and compare their paths with this folder.
    KeyValueStore::setDurableHook(nullptr);
    // 10 comes from the plain write, 40 from the outermost commit and -1 from the deletion, after
    // which the read falls back to its default. 20 and 30 were replaced before the commit, 50 was
    // rolled back and 60 went to memory.
    EXPECT_EQ(seen, (std::vector<int32_t>{10, 40, -1}));
}

// Another process (here: another connection) holds the write lock: writes report failure, and a
// transaction that cannot begin lands none of its writes, not even after the lock is gone.
TEST_F(KeyValueStoreTest, LockedFileRefusesWritesAndNeverLandsHalfATransaction) {
    KeyValueStore holder(folder);
    ASSERT_TRUE(holder.setInt("gold", 100));
    ASSERT_TRUE(holder.setInt("upgrade", 1));
    KeyValueStore store(folder);
    // With no waiting time a blocked write fails at once; otherwise each refusal below would first
    // wait out the store's timeout.
    store.setBusyTimeout(0);

    // After its write to "other" the holder keeps the write lock until the rollback, so the plain
    // write by `store` is refused.
    auto lock = holder.transaction();
    ASSERT_TRUE(holder.setInt("other", 1));
    EXPECT_FALSE(store.setInt("gold", 1));
    {
        // The lock is still held here, so this transaction cannot begin.
        auto tx = store.transaction();
        lock.rollback();  // the lock goes away in the middle of the purchase
        // The file is free again by now, yet the write must fail. If it went through on its own
        // outside a transaction, gold could drop to 40 without the upgrade that it pays for.
        EXPECT_FALSE(store.setInt("gold", 40));
        EXPECT_FALSE(store.setInt("upgrade", 2));
        EXPECT_FALSE(tx.commit());
    }
    EXPECT_EQ(store.getInt("gold"), 100);
    EXPECT_EQ(store.getInt("upgrade"), 1);
    EXPECT_TRUE(store.setInt("gold", 40));  // usable again once the scope ended
    EXPECT_EQ(holder.getInt("gold"), 40);
}

// A damaged file is reported once, with its path and the problem, kept aside byte for byte, and
// replaced by an empty store that works and reopens silently.
TEST_F(KeyValueStoreTest, DamagedFilesAreReportedOnceKeptAsideAndReplaced) {
    struct Case {
        const char* name;
        void (*damage)(const fs::path& file);
    };
    // The cases damage different parts. SQLite's file header is 100 bytes long, so a cut at 60
    // leaves only part of it, while cutting the file in half keeps the header but loses later
    // pages.
    const Case cases[] = {
        {"random bytes",
         [](const fs::path& f) {
             // A fixed seed makes the same 20000 bytes on each run, so a failure can be repeated.
             std::mt19937 rng(1234);
             std::string bytes(20000, '\0');
             for (char& c : bytes) c = static_cast<char>(rng());
             std::ofstream(f, std::ios::binary | std::ios::trunc) << bytes;
         }},
        {"truncated to half",
         [](const fs::path& f) { fs::resize_file(f, fs::file_size(f) / 2); }},
        {"truncated inside the header",
         [](const fs::path& f) { fs::resize_file(f, 60); }},
        {"page headers overwritten",
         [](const fs::path& f) {
             std::fstream io(f, std::ios::binary | std::ios::in | std::ios::out);
             // With pages of 4096 bytes, SQLite's default, this offset is the start of the second
             // page. The first page, with the file header and schema, stays intact, so looking at
             // the header alone would not reveal the damage.
             io.seekp(4096);
             const std::string junk(64, '\x5a');
             io.write(junk.data(), static_cast<std::streamsize>(junk.size()));
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        testsupport::TempFolder caseTemp;
        const fs::path dir = caseTemp / "p";
        const fs::path db = dir / KeyValueStore::fileName;
        {
            KeyValueStore store(dir);
            // Writes 400 values of 300 bytes, 120000 bytes in all, so the database spans many
            // pages. One transaction saves a commit for each key.
            KeyValueStore::Transaction tx(store);
            for (int i = 0; i < 400; ++i) ASSERT_TRUE(store.setString(numbered("key", i), std::string(300, 'v')));
            ASSERT_TRUE(tx.commit());
        }
        // The damage must hit the only copy of the data: with a log left over, SQLite could read
        // intact pages from there.
        ASSERT_FALSE(fs::exists(fs::path(db.string() + "-wal"))) << "closing should checkpoint";
        c.damage(db);
        // Taken after the damage and before the store opens the file, as the reference for the
        // copy set aside.
        const std::string damagedBytes = readBytes(db);

        LogCapture log;
        {
            // The replacement is an empty store on disk, not a fallback to memory: the old "key1"
            // is gone, and the level written here must still be there after the next opening.
            KeyValueStore store(dir);
            EXPECT_FALSE(store.inMemory());
            EXPECT_FALSE(store.hasKey("key1"));
            EXPECT_EQ(store.getInt("Level.027!5#", 1), 1);
            ASSERT_TRUE(store.setInt("Level.027!5#", 3));
        }
        // An ASSERT, because the following lines use lines()[0], which needs at least one line to
        // exist.
        ASSERT_EQ(storeLines(log), 1) << (log.lines().empty() ? "" : log.lines()[0]);
        EXPECT_TRUE(log.contains(db.string())) << log.lines()[0];
        const auto aside = asideFiles(dir);
        ASSERT_EQ(aside.size(), 1u);
        EXPECT_TRUE(log.contains(aside[0].string()));
        EXPECT_EQ(readBytes(aside[0]), damagedBytes);

        KeyValueStore again(dir);
        EXPECT_EQ(again.getInt("Level.027!5#", 1), 3);
        // The count is still the one from the first opening, so the second opening added no
        // message.
        EXPECT_EQ(storeLines(log), 1);
    }
}

TEST_F(KeyValueStoreTest, EmptyFileIsAnEmptyStoreAndSaidSo) {
    fs::create_directories(folder);
    // SQLite accepts a file of zero length as a new database without an error, so the message has
    // to come from a check by the store itself.
    std::ofstream(file).close();
    LogCapture log;
    KeyValueStore store(folder);
    EXPECT_FALSE(store.inMemory());
    EXPECT_TRUE(store.setInt("x", 1));
    EXPECT_EQ(storeLines(log), 1) << "a save cut to nothing is not taken silently";
    EXPECT_TRUE(log.contains("is empty"));
}

// Runs SQL on a fresh SQLite file that is not ours.
void sqliteFile(const fs::path& f, const char* sql) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(f.c_str(), &db), SQLITE_OK);
    // EXPECT instead of ASSERT, so that the connection is closed even if the SQL fails.
    EXPECT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);
}

// Foreign files get another suffix than damaged ones (".foreign-" against ".corrupt-"), so this
// finds nothing if the store takes a foreign file for a broken one.
std::vector<fs::path> foreignFiles(const fs::path& folder) {
    std::vector<fs::path> found;
    for (const auto& item : fs::directory_iterator(folder))
        if (item.path().filename().string().rfind(std::string(KeyValueStore::fileName) + ".foreign-", 0) == 0)
            found.push_back(item.path());
    return found;
}

TEST_F(KeyValueStoreTest, WhatIsNotOurStoreIsKeptAsideUntouchedAndReportedOnce) {
    struct Case {
        const char* name;
        void (*make)(const fs::path& file);
        bool regular;  // its bytes can be compared afterwards
    };
    // The kv table in "our table beside others" has the store's own columns, so it is the extra
    // table that marks the file as foreign. The FIFO, the folder and the unreadable file have no
    // bytes to compare and are checked only by their new name and the log.
    const Case cases[] = {
        {"a FIFO", [](const fs::path& f) { ASSERT_EQ(mkfifo(f.c_str(), 0600), 0); }, false},  // opening it would block
        {"a folder", [](const fs::path& f) { fs::create_directories(f / "inside"); }, false},
        {"another program's database", [](const fs::path& f) { sqliteFile(f, "CREATE TABLE notes (body TEXT); INSERT INTO notes VALUES ('mine');"); }, true},
        {"a database without our table", [](const fs::path& f) { sqliteFile(f, "PRAGMA user_version = 7;"); }, true},
        {"a kv table of another shape", [](const fs::path& f) { sqliteFile(f, "CREATE TABLE kv (k, v); INSERT INTO kv VALUES (1, 2);"); }, true},
        {"our table beside others", [](const fs::path& f) {
             sqliteFile(f, "CREATE TABLE kv (key TEXT PRIMARY KEY NOT NULL, type INTEGER NOT NULL, value) WITHOUT ROWID;"
                           "CREATE TABLE extra (x);");
         }, true},
        {"an unreadable file", [](const fs::path& f) {
             std::ofstream(f) << "secret";
             fs::permissions(f, fs::perms::none);
         }, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        testsupport::TempFolder caseTemp;
        const fs::path dir = caseTemp / "p";
        const fs::path db = dir / KeyValueStore::fileName;
        fs::create_directories(dir);
        c.make(db);
        // Root can read the file in spite of perms::none, so the case would not test what its name
        // says.
        if (std::string(c.name) == "an unreadable file" && ::access(db.c_str(), R_OK) == 0) continue;  // run as root
        // Read before the store sees the file, so that even a change SQLite makes on opening would
        // show up in the comparison.
        const std::string before = c.regular ? readBytes(db) : std::string();
        LogCapture log;
        {
            KeyValueStore store(dir);
            EXPECT_FALSE(store.inMemory());
            EXPECT_TRUE(store.setInt("gold", 9));
        }
        EXPECT_EQ(storeLines(log), 1);
        EXPECT_TRUE(log.contains(db.string()));
        const auto aside = foreignFiles(dir);
        ASSERT_EQ(aside.size(), 1u);
        EXPECT_TRUE(log.contains(aside[0].string()));
        if (c.regular) EXPECT_EQ(readBytes(aside[0]), before) << "a foreign file is never written into";
        // The replacement must be recognised as the store's own on the next start; if not, it
        // would be set aside too and gold would be lost.
        KeyValueStore again(dir);
        EXPECT_EQ(again.getInt("gold"), 9);
        EXPECT_EQ(storeLines(log), 1) << "reported once, not on every start";
        fs::permissions(aside[0], fs::perms::owner_all, fs::perm_options::add);
    }
}

TEST_F(KeyValueStoreTest, UnwritableFolderFallsBackToMemoryWithOneMessage) {
    // A path below a regular file cannot be created, whoever runs the test.
    std::ofstream(temp / "plain-file").close();
    const fs::path impossible = temp / "plain-file" / "profile";
    LogCapture log;
    KeyValueStore store(impossible);
    EXPECT_TRUE(store.inMemory());
    EXPECT_TRUE(store.folder().empty());
    EXPECT_EQ(storeLines(log), 1);
    EXPECT_TRUE(log.contains(impossible.string()));
    EXPECT_TRUE(store.setInt("gold", 5));
    EXPECT_EQ(store.getInt("gold"), 5);
    // The fallback was reported on opening; the write and read in memory add no further line.
    EXPECT_EQ(storeLines(log), 1);
}

TEST_F(KeyValueStoreTest, DefaultFolderFollowsXdgDataHome) {
    // Copies the text into a string, because a later setenv or unsetenv may invalidate the pointer
    // from getenv. nullopt keeps an unset variable apart from one set to "".
    auto saved = [](const char* name) -> std::optional<std::string> {
        const char* v = std::getenv(name);
        return v ? std::optional<std::string>(v) : std::nullopt;
    };
    auto restore = [](const char* name, const std::optional<std::string>& v) {
        if (v) setenv(name, v->c_str(), 1); else unsetenv(name);
    };
    const auto savedXdg = saved("XDG_DATA_HOME"), savedHome = saved("HOME");

    setenv("HOME", "/home/player", 1);
    setenv("XDG_DATA_HOME", "/data/home", 1);
    EXPECT_EQ(KeyValueStore::defaultFolder(), fs::path("/data/home/crownland"));
    // A relative path in XDG_DATA_HOME is treated as if the variable were not set, so the folder
    // under HOME is used.
    setenv("XDG_DATA_HOME", "relative/ignored", 1);
    EXPECT_EQ(KeyValueStore::defaultFolder(), fs::path("/home/player/.local/share/crownland"));
    unsetenv("XDG_DATA_HOME");
    EXPECT_EQ(KeyValueStore::defaultFolder(), fs::path("/home/player/.local/share/crownland"));

    // The environment belongs to the whole process, so later tests would see the invented paths.
    // The checks above are EXPECTs, which let the test reach this point even when one fails.
    restore("XDG_DATA_HOME", savedXdg);
    restore("HOME", savedHome);
}

TEST_F(KeyValueStoreTest, GlobalStoreReopensInPlace) {
    KeyValueStore& first = KeyValueStore::openGlobal(folder);
    ASSERT_TRUE(first.setInt("gold", 9));
    KeyValueStore& memory = KeyValueStore::openGlobalInMemory();
    // Both calls return the same object, so references taken earlier stay valid but now see the
    // memory store, where the 9 from the file is absent.
    EXPECT_EQ(&memory, &first);
    EXPECT_TRUE(KeyValueStore::global().inMemory());
    EXPECT_FALSE(KeyValueStore::global().hasKey("gold"));
    KeyValueStore::openGlobal(folder);
    EXPECT_EQ(KeyValueStore::global().getInt("gold"), 9);
    KeyValueStore::openGlobalInMemory();  // leave no file open for other tests
}

// --- Crashes: a child process writes and is killed with SIGKILL -----------------------------

constexpr int keyCount = 10;

// The text carries n, so a level can be matched with the gold written in the same transaction; the
// 500 dots make the value longer.
std::string levelText(int n) { return numbered("L", n) + std::string(500, '.'); }

// Each round writes k0..k9 one by one, then gold and level in one transaction, and reports the
// round on the pipe once all of it has returned. Starts after the last complete round.
[[noreturn]] void writeForever(const fs::path& folder, int reportFd) {
    KeyValueStore store(folder);
    // Sent once the store is open, so the parent does not start its kill delay while the child is
    // still opening the file.
    const char ready = 'r';
    // Each kind of failure has its own exit status, which the parent prints. _exit skips the exit
    // handlers and stream buffers that the forked child inherited from the test program.
    if (write(reportFd, &ready, 1) != 1) _exit(3);
    // On an empty store gold reads as 0, so the first round is 1. A round cut off before its
    // commit left gold at the old number and is done again under the same number.
    for (int n = store.getInt("gold") + 1;; ++n) {
        for (int i = 0; i < keyCount; ++i)
            if (!store.setInt(numbered("k", i), n)) _exit(4);
        KeyValueStore::Transaction tx(store);
        if (!store.setInt("gold", n) || !store.setString("level", levelText(n)) || !tx.commit()) _exit(5);
        const int32_t done = n;
        if (write(reportFd, &done, sizeof done) != sizeof done) _exit(6);
    }
}

TEST_F(KeyValueStoreTest, KilledWriterLeavesOldOrNewValuesAndACleanStore) {
    // The seed is fixed, so the delays repeat from run to run, though the exact point of the kill
    // still depends on scheduling.
    std::mt19937 rng(20240607);
    int lastAcknowledged = 0;
    for (int round = 0; round < 6; ++round) {
        SCOPED_TRACE(numbered("round ", round));
        int fds[2];
        ASSERT_EQ(pipe(fds), 0);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            close(fds[0]);
            writeForever(folder, fds[1]);
        }
        // The parent must give up its own write end. Otherwise the loop that drains the pipe after
        // the kill would never see the end of the data and would block.
        close(fds[1]);
        char ready = 0;
        ASSERT_EQ(read(fds[0], &ready, 1), 1);
        int32_t done = 0;
        // The first round waits for one complete round, so there is always something to lose.
        if (round == 0) {
            ASSERT_EQ(read(fds[0], &done, sizeof done), static_cast<ssize_t>(sizeof done));
            lastAcknowledged = done;
        }
        // Waits between 0 and 120 ms, so that the kill falls at different points of a round.
        usleep(std::uniform_int_distribution<int>(0, 120000)(rng));
        kill(child, SIGKILL);
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        // True only for a process ended by a signal; a writer that stopped through one of its own
        // _exit calls fails here.
        ASSERT_TRUE(WIFSIGNALED(status)) << "the writer failed on its own, status " << status;
        while (read(fds[0], &done, sizeof done) == sizeof done) lastAcknowledged = done;
        close(fds[0]);

        LogCapture log;
        KeyValueStore store(folder);
        // Recovering the log after a kill is normal work for SQLite and must not be reported as
        // damage.
        EXPECT_EQ(storeLines(log), 0) << log.lines()[0];
        ASSERT_FALSE(store.inMemory());
        int v[keyCount];
        for (int i = 0; i < keyCount; ++i) v[i] = store.getInt(numbered("k", i));
        // The keys were written in order, so they read n..n followed by n-1..n-1.
        for (int i = 1; i < keyCount; ++i) EXPECT_LE(v[i], v[i - 1]);
        // A kill after k3 of round 8 leaves 8 in k0 to k3 and 7 in k4 to k9: never rising, and a
        // difference of 1 at most.
        EXPECT_LE(v[0] - v[keyCount - 1], 1);
        const int gold = store.getInt("gold");
        // Equal keys mean the kill came after k9 and before the next k0 landed. Gold then equals
        // them if the transaction committed, or is one behind if not. With keys 8 and 7 mixed,
        // round 8 had not reached its transaction, so gold must be 7.
        if (v[0] == v[keyCount - 1]) {
            EXPECT_TRUE(gold == v[0] || gold == v[0] - 1) << gold << " vs " << v[0];
        } else {
            EXPECT_EQ(gold, v[keyCount - 1]);
        }
        EXPECT_EQ(store.getString("level", levelText(0)), levelText(gold)) << "the pair split";
        // Gold may be ahead of the last report, since the kill can fall between the commit and the
        // write to the pipe. It may not be behind, because a round is reported only after its
        // commit returned.
        EXPECT_GE(gold, lastAcknowledged) << "an acknowledged write was lost";
    }
}

TEST_F(KeyValueStoreTest, TransactionKilledBeforeCommitLeavesBothValuesOld) {
    {
        // The block closes this store before the fork, because an SQLite connection must not be
        // carried into a child process.
        KeyValueStore store(folder);
        ASSERT_TRUE(store.setInt("gold", 120));
        ASSERT_TRUE(store.setInt("upgrade", 3));
    }
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        close(fds[0]);
        KeyValueStore store(folder);
        KeyValueStore::Transaction tx(store);
        store.setInt("gold", 20);
        store.setInt("upgrade", 4);
        // Enough to spill uncommitted pages into the write-ahead log.
        for (int i = 0; i < 4000; ++i) store.setString(numbered("filler", i), std::string(1000, 'f'));
        const char ready = 'r';
        if (write(fds[1], &ready, 1) != 1) _exit(3);
        // Keeps the transaction open until the signal arrives. Leaving the scope instead would
        // roll it back in the ordinary way, and no crash would be tested.
        pause();
        _exit(0);
    }
    close(fds[1]);
    char ready = 0;
    // The byte arrives after all the writes were made, so the kill hits a transaction that is full
    // but not committed.
    ASSERT_EQ(read(fds[0], &ready, 1), 1);
    close(fds[0]);
    kill(child, SIGKILL);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);

    LogCapture log;
    KeyValueStore store(folder);
    EXPECT_EQ(storeLines(log), 0);
    EXPECT_EQ(store.getInt("gold"), 120);
    EXPECT_EQ(store.getInt("upgrade"), 3);
    // The fillers belong to the same transaction, so any of their pages already in the log must be
    // ignored on recovery.
    EXPECT_FALSE(store.hasKey("filler0"));
}

} // namespace
