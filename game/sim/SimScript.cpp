/*
 * Turns a JSON script of player actions into a flat list of steps whose durations are whole
 * frames. Loading reads the file and passes its text to the parser; once the JSON is sound, a
 * reader walks the steps array and adds each problem, with its position, to one report. Reading
 * goes on after a bad step, so a single attempt can list the faults of several. The steps are kept
 * only when the report ends without a problem.
 */
#include "game/sim/SimScript.h"

#include <cmath>

#include "engine/assets/DataFile.h"
#include "engine/assets/JsonDocument.h"
#include "engine/assets/LoadReport.h"
#include "game/sim/SimOptions.h"

namespace game {
namespace {

using nlohmann::json;

// Reads the steps of one parsed document, noting every problem with its position.
class StepReader {
public:
    // Holds references only: the document, the file name and the report must outlive the reader.
    StepReader(const engine::JsonDocument& doc, const std::string& file, engine::LoadReport& report)
        : doc_(doc), file_(file), report_(report) {}

    // A malformed root ends the reading, since there is no list to walk. An unknown field beside
    // "steps" is noted, but the steps are still read and checked.
    void read(std::vector<SimScript::Step>& out) {
        const json& root = doc_.root();
        if (!root.is_object() || !root.contains("steps") || !root["steps"].is_array()) {
            problem("", "a script must be {\"steps\": [...]}");
            return;
        }
        for (const auto& [key, value] : root.items())
            if (key != "steps") keyProblem(engine::JsonDocument::childPointer("", key), "unknown field \"" + key + "\"");
        const std::string list = engine::JsonDocument::childPointer("", "steps");
        const json& steps = root["steps"];
        for (size_t i = 0; i < steps.size(); ++i) {
            SimScript::Step step;
            // The pointer is built from the script's own index i, so positions stay right even
            // when earlier bad steps were left out of the list.
            if (readStep(steps[i], engine::JsonDocument::childPointer(list, i), step)) out.push_back(step);
        }
    }

private:
    // Exactly one key names the kind of a step, and that kind decides which other fields it may
    // have. The problem helpers return false, so one statement can both report and fail.
    bool readStep(const json& j, const std::string& at, SimScript::Step& step) {
        if (!j.is_object()) return problem(at, "a step must be an object such as {\"wait\": 1}");
        static const char* kinds[] = {"start", "wait", "steer", "touch", "tap"};
        std::string kind;
        for (const char* k : kinds)
            if (j.contains(k)) {
                // For {"wait": 1, "tap": [0, 0]} the message names wait and tap, in the order of
                // the kinds array and not of the script.
                if (!kind.empty()) return problem(at, "a step is one of start, wait, steer, touch, tap; this one has both " + kind + " and " + k);
                kind = k;
            }
        if (kind.empty()) return problem(at, "a step is one of start, wait, steer, touch, tap");
        const std::string head = child(at, kind);
        const json& v = j[kind];
        bool ok = true;
        if (kind == "start") {
            allow(j, at, {"start"}, ok);
            if (v != json(true)) ok = problem(head, "wrong type: start is {\"start\": true}");
            step.kind = SimScript::Kind::Start;
        } else if (kind == "wait") {
            allow(j, at, {"wait"}, ok);
            step.kind = SimScript::Kind::Wait;
            // The check stands to the left of "&& ok" so that it runs even after an unknown field
            // was found; the other way round, a bad duration would stay hidden until that field
            // was gone.
            ok = seconds(v, head, step.frames) && ok;
        } else if (kind == "steer") {
            allow(j, at, {"steer", "seconds"}, ok);
            step.kind = SimScript::Kind::Steer;
            ok = pair(v, head, step.value) && ok;
            // need must come first: operator[] on a const json object requires the key to exist.
            ok = need(j, at, "seconds") && seconds(j["seconds"], child(at, "seconds"), step.frames) && ok;
        } else if (kind == "tap") {
            allow(j, at, {"tap"}, ok);
            step.kind = SimScript::Kind::Tap;
            ok = pair(v, head, step.value) && ok;
        } else {
            // Returns at once, because the word decides which other fields are allowed and without
            // it they cannot be judged.
            if (!v.is_string() || (v != "down" && v != "move" && v != "up"))
                return problem(head, "touch is \"down\", \"move\" or \"up\"");
            // A move with "to" is a timed slide and one without it is a jump that needs "at". If
            // both are given, "at" is reported as an unknown field.
            if (v == "move" && j.contains("to")) {
                allow(j, at, {"touch", "to", "seconds"}, ok);
                step.kind = SimScript::Kind::TouchSlide;
                ok = pair(j["to"], child(at, "to"), step.value) && ok;
                ok = need(j, at, "seconds") && seconds(j["seconds"], child(at, "seconds"), step.frames) && ok;
            } else {
                allow(j, at, {"touch", "at"}, ok);
                // These three kinds have no duration, so step.frames keeps its default 0.
                step.kind = v == "down" ? SimScript::Kind::TouchDown : v == "up" ? SimScript::Kind::TouchUp : SimScript::Kind::TouchMove;
                ok = need(j, at, "at") && pair(j["at"], child(at, "at"), step.value) && ok;
            }
        }
        return ok;
    }

    // Can only lower ok, never raise it, so an earlier failure survives the call.
    void allow(const json& j, const std::string& at, std::initializer_list<const char*> known, bool& ok) {
        for (const auto& [key, value] : j.items()) {
            bool found = false;
            for (const char* k : known) found = found || key == k;
            if (!found) ok = keyProblem(child(at, key), "unknown field \"" + key + "\" in this step");
        }
    }
    bool need(const json& j, const std::string& at, const char* key) {
        if (j.contains(key)) return true;
        return problem(at, std::string("this step needs \"") + key + "\"");
    }
    // Rounds as the command line does: 0.25 s becomes 15 frames. The type is tested before the
    // range because get<double> throws on a value that is not a number or boolean.
    bool seconds(const json& v, const std::string& at, int64_t& frames) {
        // Up to a day per step: enough for any script and exact in whole frames.
        if (!v.is_number() || !std::isfinite(v.get<double>())) return problem(at, "wrong type: seconds are a number");
        const double s = v.get<double>();
        if (s < 0 || s > 24 * 3600) return problem(at, "out of range: seconds run from 0 to 86400");
        frames = std::llround(s * SimOptions::framesPerSecond);
        return true;
    }
    // The limits are tested on the doubles, before narrowing. Up to 1000000 a float still holds
    // every whole number exactly, so whole pixel positions are not altered. On failure out is left
    // as it was.
    bool pair(const json& v, const std::string& at, glm::vec2& out) {
        if (!v.is_array() || v.size() != 2 || !v[0].is_number() || !v[1].is_number())
            return problem(at, "wrong type: wants two numbers [X, Y]");
        const double x = v[0].get<double>(), y = v[1].get<double>();
        if (!std::isfinite(x) || !std::isfinite(y) || std::abs(x) > 1e6 || std::abs(y) > 1e6)
            return problem(at, "out of range: each number from -1000000 to 1000000");
        out = {float(x), float(y)};
        return true;
    }
    static std::string child(const std::string& at, std::string_view key) { return engine::JsonDocument::childPointer(at, key); }
    bool problem(const std::string& at, const std::string& message) {
        report_.add(file_, doc_.position(at), message);
        return false;
    }
    // For an unknown field the fault lies in the name, so the position is that of the key and not
    // of its value.
    bool keyProblem(const std::string& at, const std::string& message) {
        report_.add(file_, doc_.keyPosition(at), message);
        return false;
    }

    const engine::JsonDocument& doc_;
    const std::string& file_;
    engine::LoadReport& report_;
};

} // namespace

// If the file cannot be read, parse is not reached and steps keeps its former contents.
bool SimScript::load(const std::string& file, std::string& error) {
    std::string text, problem;
    if (!engine::readDataFile(file, text, problem)) {
        error = file + ": " + problem;
        return false;
    }
    return parse(text, file, error);
}

bool SimScript::parse(std::string_view text, const std::string& file, std::string& error) {
    // Cleared before anything can fail, so a failed parse leaves an empty list and not the
    // previous script.
    steps.clear();
    engine::LoadReport report;
    engine::JsonDocument doc;
    std::string syntax;
    engine::JsonPosition at;
    if (!doc.parse(text, syntax, at)) {
        report.add(file, at, syntax);
    } else {
        // Steps gather in a local list and move over only if the report is ok, so a script with
        // one bad step is not run in part.
        std::vector<Step> read;
        StepReader(doc, file, report).read(read);
        if (report.ok()) steps = std::move(read);
    }
    if (report.ok()) return true;
    error = report.text();
    while (!error.empty() && error.back() == '\n') error.pop_back();
    return false;
}

} // namespace game
