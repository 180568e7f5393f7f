/*
 * Sends each line to stderr while echo is on, then to the registered sinks in the order they were
 * added. LogCapture is one such sink, registered for as long as the object lives.
 */
#include "engine/runtime/Log.h"

#include <cstdio>
#include <utility>

namespace engine {
namespace {
struct SinkEntry {
    int id;
    Log::Sink sink;
};
// Built on first use, so static constructors in other files can already log or add sinks.
std::vector<SinkEntry>& sinks() {
    static std::vector<SinkEntry> list;
    return list;
}
bool& echoFlag() {
    static bool on = true;
    return on;
}
int nextId = 1;
} // namespace

void Log::write(LogLevel level, std::string_view text) {
    if (echoFlag()) {
        const char* prefix = level == LogLevel::Error ? "error: " : level == LogLevel::Warning ? "warning: " : "";
        // The precision bounds the read, since a string_view need not end in a null.
        std::fprintf(stderr, "%s%.*s\n", prefix, static_cast<int>(text.size()), text.data());
    }
    // Copy: a sink may add or remove sinks while it runs.
    const auto current = sinks();
    // A sink removed by an earlier one still gets this line; one added now waits for the next.
    for (const auto& entry : current) entry.sink(level, text);
}

int Log::addSink(Sink sink) {
    // Ids count up and are not handed out again on removal, so removing twice does nothing.
    const int id = nextId++;
    sinks().push_back({id, std::move(sink)});
    return id;
}

void Log::removeSink(int id) {
    auto& list = sinks();
    for (auto it = list.begin(); it != list.end(); ++it) {
        if (it->id == id) {
            list.erase(it);
            return;
        }
    }
}

void Log::setEcho(bool toStderr) { echoFlag() = toStderr; }
bool Log::echo() { return echoFlag(); }

LogCapture::LogCapture()
    : id_(Log::addSink([this](LogLevel, std::string_view text) { lines_.emplace_back(text); })) {}

LogCapture::~LogCapture() { Log::removeSink(id_); }

bool LogCapture::contains(std::string_view fragment) const { return count(fragment) > 0; }

// Counts lines, not occurrences: a line holding the fragment twice adds one.
int LogCapture::count(std::string_view fragment) const {
    int n = 0;
    for (const auto& line : lines_)
        if (line.find(fragment) != std::string::npos) ++n;
    return n;
}

} // namespace engine
