#pragma once
// The diagnostic log: plain text lines to any number of sinks (stderr by default).
// Tests and the trace writer add sinks; LogCapture collects lines for a scope.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

enum class LogLevel { Info, Warning, Error };

class Log {
public:
    using Sink = std::function<void(LogLevel, std::string_view)>;

    static void info(std::string_view text) { write(LogLevel::Info, text); }
    static void warning(std::string_view text) { write(LogLevel::Warning, text); }
    static void error(std::string_view text) { write(LogLevel::Error, text); }
    static void write(LogLevel level, std::string_view text);

    static int addSink(Sink sink);        // returns an id for removeSink
    static void removeSink(int id);
    static void setEcho(bool toStderr);   // the default stderr sink on or off
    static bool echo();
};

// Collects every line written while it lives (and keeps echoing as before).
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    const std::vector<std::string>& lines() const { return lines_; }
    bool contains(std::string_view fragment) const;
    int count(std::string_view fragment) const;
    void clear() { lines_.clear(); }

private:
    int id_;
    std::vector<std::string> lines_;
};

} // namespace engine
