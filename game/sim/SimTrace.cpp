/*
 * Records a run as lines of JSON. A channel observer and a log sink both lead to one writer, which
 * stamps each entry with the world's frame and time. The file has to be opened before attaching,
 * since attaching without one installs neither hook. A failed write sets a flag and lets the run
 * go on.
 */
#include "game/sim/SimTrace.h"

#include <nlohmann/json.hpp>

#include "engine/runtime/Log.h"
#include "engine/runtime/SceneObject.h"
#include "engine/runtime/World.h"
#include "game/core/Channel.h"
#include "game/geometry/Claim.h"
#include "game/units/King.h"
#include "game/units/Kingdom.h"
#include "game/units/Unit.h"

namespace game {

// Detaching comes first so that no callback is left pointing at a destroyed trace. A trace dropped
// without end() has no end line.
SimTrace::~SimTrace() {
    detach();
    if (file_) std::fclose(file_);
}

bool SimTrace::open(const std::string& file, std::string& error) {
    file_ = std::fopen(file.c_str(), "w");
    if (!file_) {
        error = file + ": cannot write the trace";
        return false;
    }
    return true;
}

void SimTrace::attach(const engine::World& world) {
    world_ = &world;
    if (!file_) return;
    // Both callbacks capture this, so the object must stay alive until detach() removes them.
    Channel::SetObserver([this](const std::string& key, engine::Component* source) { broadcast(key, source); });
    observing_ = true;
    sink_ = engine::Log::addSink([this](engine::LogLevel, std::string_view text) { line("log", {{"text", std::string(text)}}); });
}

// Resets its own marks, so a second call, such as the destructor's after end(), does nothing.
void SimTrace::detach() {
    if (observing_) Channel::SetObserver(nullptr);
    observing_ = false;
    if (sink_ >= 0) engine::Log::removeSink(sink_);
    sink_ = -1;
}

// Hooks are removed before the last line, so no broadcast or log entry can follow it. fclose
// writes out what is still buffered, so a full disk may show only there.
void SimTrace::end(const nlohmann::json& fields) {
    detach();
    if (!file_) return;
    line("end", fields);
    if (std::fclose(file_) != 0) failed_ = true;
    // Makes later line() calls return at once and keeps the destructor from closing the file
    // again.
    file_ = nullptr;
}

namespace {
// The kingdom a broadcast's source belongs to, so a run can be read per king: a unit's (a
// territory is one), a claim's owner's, or the kingdom itself. Null for anything else.
const Kingdom* kingdomOf(engine::Component* source) {
    if (auto* k = dynamic_cast<Kingdom*>(source)) return k;
    if (auto* u = dynamic_cast<Unit*>(source)) return u->kingdom.get();
    if (auto* c = dynamic_cast<Claim*>(source)) return c->owner && c->owner->kingdom ? c->owner->kingdom.get() : nullptr;
    return nullptr;
}
} // namespace

void SimTrace::broadcast(const std::string& key, engine::Component* source) {
    nlohmann::json fields = {{"key", key}, {"source", source ? nlohmann::json(source->object().name()) : nlohmann::json(nullptr)}};
    if (const Kingdom* k = kingdomOf(source)) fields["kingdom"] = k->object().name();
    line("broadcast", fields);
}

void SimTrace::line(const std::string& type, const nlohmann::json& fields) {
    if (!file_) return;
    // The ordered type keeps type, frame and t at the front of each line; a plain json object
    // would sort its keys by name.
    nlohmann::ordered_json out;
    out["type"] = type;
    out["frame"] = world_ ? world_->time().frameCount : 0;
    out["t"] = world_ ? world_->time().time : 0.0;
    for (const auto& [key, value] : fields.items()) out[key] = value;
    // Log text may hold any bytes: replace what is not UTF-8 rather than throw mid-run.
    const std::string text = out.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
    if (std::fwrite(text.data(), 1, text.size(), file_) != text.size()) failed_ = true;
}

} // namespace game
