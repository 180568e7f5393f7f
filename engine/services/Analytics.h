#pragma once
// The analytics sink: every report becomes one JSON line in a file of the profile folder,
// {"time": "<UTC ISO 8601, ms>", "event": NAME, ...fields}. Lines are flushed as they are
// written, so a killed process loses at most the line being written. A sink that cannot write
// logs that once and drops its reports; the game never waits on or fails because of analytics.
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

namespace engine {

class Analytics {
public:
    static constexpr const char* fileName = "analytics.jsonl";
    static constexpr const char* levelStartedEvent = "level_started";
    static constexpr const char* levelFinishedEvent = "level_finished";

    Analytics();  // writes nowhere
    explicit Analytics(std::filesystem::path file);
    ~Analytics();
    Analytics(const Analytics&) = delete;
    Analytics& operator=(const Analytics&) = delete;

    // The process-wide sink. It writes into the folder of KeyValueStore::global() and follows it
    // when that store is reopened; an in-memory store means no file and no reports.
    static Analytics& global();

    // {"event": "level_started", "level": LEVEL}
    void levelStarted(std::string_view level);
    // {"event": "level_finished", "result": "won" | "lost", "score": SCORE, "level": LEVEL}
    void levelFinished(bool won, int score, std::string_view level);
    // Any event; fields must be an object. "time" and "event" are the sink's own and win.
    void report(std::string_view event, const nlohmann::json& fields);

    const std::filesystem::path& file() const { return file_; }  // empty when writing nowhere
    int64_t written() const { return written_; }                 // lines that reached the file

private:
    void retarget(const std::filesystem::path& file);
    void writeLine(const std::string& line);

    std::filesystem::path file_;
    std::FILE* stream_ = nullptr;
    bool failed_ = false;        // the file could not be opened or written; reported once
    bool followsStore_ = false;  // the global sink
    int64_t written_ = 0;
};

} // namespace engine
