/*
 * Turns game events into JSON lines appended to a file. The level methods go through report, which
 * builds the object, and on to writeLine, which opens the stream at the first write and keeps it.
 * The process-wide sink asks KeyValueStore for its folder at every report, so it changes files
 * when the store does. After a failed open or write, reports are dropped until retarget sees
 * another path.
 */
#include "engine/services/Analytics.h"

#include <cerrno>
#include <chrono>
#include <cstring>
#include <ctime>
#include <nlohmann/json.hpp>

#include "engine/runtime/Log.h"
#include "engine/storage/KeyValueStore.h"

namespace engine {
namespace {
std::string isoTimeNow() {
    using namespace std::chrono;
    const auto now = system_clock::now();
    const std::time_t seconds = system_clock::to_time_t(now);
    // The part of the second that time_t drops: 12345 ms since the epoch leaves 345. The %03d
    // below pads 7 to 007.
    const auto millis = duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000;
    std::tm parts{};
    gmtime_r(&seconds, &parts);
    char text[40];
    const size_t n = std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S", &parts);
    std::snprintf(text + n, sizeof text - n, ".%03dZ", static_cast<int>(millis));
    return text;
}
} // namespace

Analytics::Analytics() = default;

Analytics::Analytics(std::filesystem::path file) : file_(std::move(file)) {}

Analytics::~Analytics() {
    if (stream_) std::fclose(stream_);
}

Analytics& Analytics::global() {
    static Analytics sink;
    sink.followsStore_ = true;
    return sink;
}

// An unchanged path keeps its state, so a failed file is not tried again at each report. A new
// path only closes the old stream; the next writeLine opens the new one.
void Analytics::retarget(const std::filesystem::path& file) {
    if (file == file_) return;
    if (stream_) std::fclose(stream_);
    stream_ = nullptr;
    failed_ = false;
    file_ = file;
}

void Analytics::levelStarted(std::string_view level) {
    report(levelStartedEvent, {{"level", std::string(level)}});
}

void Analytics::levelFinished(bool won, int score, std::string_view level) {
    report(levelFinishedEvent, {{"result", won ? "won" : "lost"}, {"score", score}, {"level", std::string(level)}});
}

void Analytics::report(std::string_view event, const nlohmann::json& fields) {
    if (followsStore_) {
        const KeyValueStore& store = KeyValueStore::global();
        retarget(store.inMemory() ? std::filesystem::path() : store.folder() / fileName);
    }
    if (file_.empty() || failed_) return;

    nlohmann::json line = nlohmann::json::object();
    line["time"] = isoTimeNow();
    line["event"] = std::string(event);
    // A null adds nothing, while a bare number, text or array is kept whole under "fields".
    if (fields.is_object()) {
        for (const auto& [name, value] : fields.items())
            if (name != "time" && name != "event") line[name] = value;
    } else if (!fields.is_null()) {
        line["fields"] = fields;
    }
    // Replace bad UTF-8 rather than throw: an event is never worth a crash.
    writeLine(line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
}

void Analytics::writeLine(const std::string& line) {
    if (!stream_) {
        stream_ = std::fopen(file_.c_str(), "a");
        if (!stream_) {
            failed_ = true;
            Log::warning("[Analytics] cannot write " + file_.string() + ": " + std::strerror(errno) +
                         "; events are dropped");
            return;
        }
    }
    const std::string text = line + "\n";
    // The flush is part of the test, because fwrite may only have filled the buffer; written_
    // counts lines that passed both.
    if (std::fwrite(text.data(), 1, text.size(), stream_) != text.size() || std::fflush(stream_) != 0) {
        failed_ = true;
        Log::warning("[Analytics] writing " + file_.string() + " failed: " + std::strerror(errno) +
                     "; events are dropped");
        return;
    }
    ++written_;
}

} // namespace engine
