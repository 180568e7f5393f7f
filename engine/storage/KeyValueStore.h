#pragma once
// The persistent key-value store of the saved progress: integers, floats and texts under text
// keys, in one SQLite file of the profile folder.
//
// Contract:
// - A set/delete that returns true survives the process being killed at any later moment (WAL,
//   synchronous=NORMAL: the commit is in the log, without waiting for the disk, so a write costs
//   a frame next to nothing). sync() makes everything written so far survive a power cut too;
//   closing does the same. Inside a Transaction, writes land together when the outermost one
//   commits.
// - A process killed at any moment leaves every key with its old or its new value.
// - Opening never fails: a missing file starts empty (an empty one too, with a warning); a file
//   that is not a database or fails PRAGMA quick_check is logged once, renamed to
//   "<file>.corrupt-<UTC time>" and replaced by an empty store; anything else that is not our
//   store (a folder, a FIFO, an unreadable file, another program's database) is judged without
//   writing to it and renamed untouched to "<file>.foreign-<UTC time>"; a folder that cannot be
//   written gives an in-memory store (logged once).
// - The type of every key is stored. Reading across types:
//     int key read as float   -> the nearest float;
//     float key read as int   -> rounded to nearest, halves to even, clamped to the int range
//                                (NaN gives the default);
//     text key read as number, number read as text -> the default (never parsed or printed).
// - Frame thread only. Keys and values are bound as SQL parameters, never spliced into SQL.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

struct sqlite3;
struct sqlite3_stmt;

namespace engine {

class KeyValueStore {
public:
    enum class ValueType { None, Int, Float, String };

    // File name inside the profile folder.
    static constexpr const char* fileName = "progress.db";

    // An empty in-memory store.
    KeyValueStore();
    // The store of <folder>/progress.db; the folder is created if missing.
    explicit KeyValueStore(const std::filesystem::path& folder);
    ~KeyValueStore();
    KeyValueStore(const KeyValueStore&) = delete;
    KeyValueStore& operator=(const KeyValueStore&) = delete;

    // Closes the current file (rolling back open transactions) and opens another.
    void open(const std::filesystem::path& folder);
    void openInMemory();

    // One int key of <folder>/progress.db, read without creating, changing or repairing
    // anything (a missing, foreign or damaged file gives the default).
    static int32_t peekInt(const std::filesystem::path& folder, std::string_view key, int32_t defaultValue);

    // $XDG_DATA_HOME/crownland, else ~/.local/share/crownland (relative XDG paths are ignored).
    static std::filesystem::path defaultFolder();

    // The process-wide store. global() opens defaultFolder() on first use; openGlobal and
    // openGlobalInMemory (re)open it in place, so references to global() stay valid.
    static KeyValueStore& global();
    static KeyValueStore& openGlobal(const std::filesystem::path& folder);
    static KeyValueStore& openGlobalInMemory();

    bool inMemory() const { return file_.empty(); }
    const std::filesystem::path& folder() const { return folder_; }  // empty when in memory
    const std::filesystem::path& file() const { return file_; }      // empty when in memory

    // Called after every write to a file store that has become durable (a write outside any
    // transaction, an outermost commit). Where the file system is not lasting by itself (a
    // browser's), the hook carries the committed file to lasting storage. One hook per process.
    using DurableHook = void (*)(const std::filesystem::path& file);
    static void setDurableHook(DurableHook hook);

    // How long a write waits for another process holding the file's write lock (default 2000 ms).
    void setBusyTimeout(int milliseconds);

    bool hasKey(std::string_view key) const;
    ValueType typeOf(std::string_view key) const;  // None when absent

    int32_t getInt(std::string_view key, int32_t defaultValue = 0) const;
    float getFloat(std::string_view key, float defaultValue = 0.0f) const;
    std::string getString(std::string_view key, std::string_view defaultValue = {}) const;

    // Each returns false (and logs) when the write did not land; the key then keeps its old value.
    // Writing a key with another type replaces its type.
    bool setInt(std::string_view key, int32_t value);
    bool setFloat(std::string_view key, float value);
    bool setString(std::string_view key, std::string_view value);
    bool deleteKey(std::string_view key);
    bool deleteAll();
    // Waits until every write so far is on the disk itself (a checkpoint of the log). Call it
    // at a natural pause (the end of a level), not per write. False inside a transaction (and
    // logged on a failure).
    bool sync();

    // Writes made while it lives land together on commit(), or not at all: destroying it
    // uncommitted (or the process dying) rolls them back. Scopes nest (savepoints) and end in
    // reverse order. If the scope cannot begin (the file is locked), every write made while it
    // lives is refused, so a half of a purchase never lands on its own.
    class Transaction {
    public:
        explicit Transaction(KeyValueStore& store);
        ~Transaction();
        Transaction(const Transaction&) = delete;
        Transaction& operator=(const Transaction&) = delete;

        // True when the writes landed (durably, for the outermost scope). At most once.
        bool commit();
        void rollback();

    private:
        KeyValueStore* store_;
        uint64_t generation_;  // the store's open generation; a reopen orphans the scope
        int depth_;
        bool open_;
        bool refusing_;  // could not begin: the store refuses writes until this scope ends
    };
    Transaction transaction() { return Transaction(*this); }

private:
    struct Statements;

    void close();
    bool openFile(const std::filesystem::path& file, std::string& problem, bool& corrupt);
    void openMemoryDatabase();
    bool prepareSchema(std::string& problem);
    bool exec(const char* sql);
    bool write(sqlite3_stmt* statement, std::string_view key);
    void landed() const;  // a write became durable
    void reportFailure(const char* what) const;

    sqlite3* db_ = nullptr;
    std::unique_ptr<Statements> statements_;
    std::filesystem::path folder_;
    std::filesystem::path file_;
    uint64_t generation_ = 0;
    int depth_ = 0;      // open transaction scopes
    int refusing_ = 0;   // scopes that could not begin; writes are refused while any lives
};

} // namespace engine
