#pragma once
// The trace of a headless run: one JSON object a line, each with the frame and the game time,
// for every channel broadcast and every log line, and last the run's end.
// Whatever happens between two frames (a script pressing start) carries the frame just run.
//   {"type": "broadcast", "frame": F, "t": T, "key": K, "source": NAME | null, "kingdom": NAME}
//   ("kingdom" names the kingdom of a unit, territory or claim source, or a kingdom source itself;
//   absent for other sources)
//   {"type": "log", "frame": F, "t": T, "text": TEXT}
//   {"type": "end", "frame": F, "t": T, ...the end fields}
#include <cstdio>
#include <string>

#include <nlohmann/json_fwd.hpp>

namespace engine {
class Component;
class World;
} // namespace engine

namespace game {

class SimTrace {
public:
    SimTrace() = default;
    ~SimTrace();
    SimTrace(const SimTrace&) = delete;
    SimTrace& operator=(const SimTrace&) = delete;

    // Opens (truncates) the file; false with `error` set when it cannot be written.
    bool open(const std::string& file, std::string& error);
    // Starts recording broadcasts and log lines, stamped with `world`'s clock.
    void attach(const engine::World& world);
    // Stops recording (also done by the destructor).
    void detach();
    // Writes the end line and closes the file. `fields` must be an object.
    void end(const nlohmann::json& fields);

    bool isOpen() const { return file_ != nullptr; }
    // A write failed (disk full...): the trace is incomplete.
    bool failed() const { return failed_; }

private:
    void broadcast(const std::string& key, engine::Component* source);
    void line(const std::string& type, const nlohmann::json& fields);

    std::FILE* file_ = nullptr;
    const engine::World* world_ = nullptr;
    int sink_ = -1;
    bool observing_ = false;
    bool failed_ = false;
};

} // namespace game
