/*
 * Plays many games as child processes and condenses what they leave behind into two tables and an
 * exit code. The arguments fill a Settings, which is expanded into one Run per level and seed;
 * start() launches a Run and read() fills in its results once waitpid reports its end. The
 * scheduling loop keeps pointers into the vector of Runs, so that vector must not grow once
 * launching has begun. A child reports through two files in a temporary folder: the trace gives
 * outcome, game time and stuck messages, the log gives the frame times.
 */
#include "BenchCommand.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/assets/AssetCatalog.h"
#include "engine/assets/LoadReport.h"

extern char** environ;

namespace {

constexpr const char* kUsage =
    "usage: crownland bench [autoplay] [--runs N] [--first-seed S] [--seconds T] [--level N] [--jobs J] [--finger]\n"
    "                       [--assets DIR] [--profile DIR | --fresh]\n";

// There are three ways to equip a run: with `profile` set it plays in a copy of that folder, with
// `fresh` it gets no extra option, and with neither it is started with --upgrades from
// campaignUpgrades().
struct Settings {
    int runs = 20;          // seeds firstSeed.. per level
    int firstSeed = 1;
    int seconds = 600;      // game time a run may take
    int level = 0;          // 0: every level
    int jobs = 0;           // 0: from the machine, at most 4
    bool finger = false;    // the test player's finger instead of a rival's mind
    std::filesystem::path assets;
    std::filesystem::path profile;  // empty: every run starts from a profile of its own
    bool fresh = false;             // that profile as a new player's, not a campaign player's
};

// The upgrade level a player reaching `level` has bought: the one the rivals' automatic stores
// give there. Costs 50, 150, 300, 500 and 650 per step and type, so keeping up takes about 260
// gold a level on average, less than a won level pays in land and coins.
int campaignUpgrades(int level) { return level / 4 + 1; }

// The outcome "not run" doubles as a marker: read() lets the trace decide the outcome only while
// that text still stands, so a crash or a failing exit code is never overwritten.
struct Run {
    int level = 0;
    int seed = 0;
    std::filesystem::path trace, log, profile;
    pid_t pid = -1;
    std::string outcome = "not run";  // won, lost, timeout, crash, error
    double time = 0.0;
    std::vector<std::string> stuck;   // the watch's lines
    std::string detail;
    // From the run's frame-time line: wall and CPU seconds of the run, the worst frame and the
    // 99th percentile of the frames' CPU time outside scene loads (ms). Negative when missing.
    double wall = -1, cpu = -1, worst = -1, p99 = -1;
};

// The sim's "[Frames] ..." line, as SimCommand prints it.
void readFrameTimes(Run& run) {
    // Needs the run to have ended, since the line is taken from its finished log. If several lines
    // match, the last one wins.
    std::ifstream in(run.log);
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind("[Frames] ", 0) != 0) continue;
        long long frames = 0, worstFrame = 0, loads = 0;
        double wall = 0, cpu = 0, worst = 0, p99 = 0, load = 0;
        // All eight conversions must succeed before any field is set, so a line in another wording
        // leaves the four values at -1 and the tables show "-". This format has to change together
        // with the one in SimCommand's printFrameTimes().
        if (std::sscanf(line.c_str(),
                        "[Frames] %lld frames, %lf s of wall time, %lf s of CPU time; worst %lf ms (frame %lld), "
                        "99th percentile %lf ms of CPU time; %lld loading a scene, the slowest %lf ms",
                        &frames, &wall, &cpu, &worst, &worstFrame, &p99, &loads, &load) == 8) {
            run.wall = wall;
            run.cpu = cpu;
            run.worst = worst;
            run.p99 = p99;
        }
    }
}

std::string ms(double v) {
    if (v < 0) return "-";
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", v);
    return text;
}

// Accepts text only if the whole of it is one decimal number within lo..hi: "12" passes, while
// "12x" stops before the end and "" has no digits, so both fail. `out` may already hold the parsed
// value when the range check fails, so callers must not use it after false.
bool number(const std::string& text, int lo, int hi, int& out) {
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    return ec == std::errc() && end == text.data() + text.size() && out >= lo && out <= hi;
}

int bad(const std::string& problem) {
    std::fprintf(stderr, "crownland bench: %s\n%s", problem.c_str(), kUsage);
    return 2;
}

bool start(Run& run, const Settings& s, const std::string& self) {
    std::vector<std::string> args = {self,      "sim",        "--level", std::to_string(run.level),
                                      "--seed", std::to_string(run.seed), "--seconds", std::to_string(s.seconds),
                                      s.finger ? "--finger" : "--autoplay", "--trace",  run.trace.string(), "--assets", s.assets.string()};
    if (!run.profile.empty()) {
        // Each run plays in a copy of its own: runs neither share a store nor change the original.
        std::error_code ec;
        std::filesystem::copy(s.profile, run.profile, std::filesystem::copy_options::recursive, ec);
        if (ec) return false;
        args.insert(args.end(), {"--profile", run.profile.string()});
    } else if (!s.fresh) {
        args.insert(args.end(), {"--upgrades", std::to_string(campaignUpgrades(run.level))});
    }
    // These pointers lead into the strings of `args`, so the list must be complete by now: a later
    // insertion could move the strings and leave argv dangling. The closing nullptr marks the end
    // of the list for the child.
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    // The order matters: stdout is first opened on the log, then stderr is made a duplicate of it.
    // Both streams thus share one file, which is how the frame-time line, printed on stderr, gets
    // into the log.
    posix_spawn_file_actions_addopen(&files, STDOUT_FILENO, run.log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_adddup2(&files, STDOUT_FILENO, STDERR_FILENO);
    // posix_spawn returns an error number, with 0 for success, and does not report through a
    // negative result. Passing environ gives the child this process's environment.
    const int failed = posix_spawn(&run.pid, self.c_str(), &files, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&files);
    return failed == 0;
}

// Combines the exit status, the trace and the log into one result. The trace is read even after a
// crash or an error exit, so stuck messages and any recorded end time still reach the notes and
// the table.
void read(Run& run, int status) {
    // waitpid is called without flags, so a status describes a child that has ended, either by a
    // signal or by an exit; the else branch can therefore read the exit code.
    if (WIFSIGNALED(status)) {
        run.outcome = "crash";
        run.detail = "signal " + std::to_string(WTERMSIG(status));
    } else if (WEXITSTATUS(status) != 0) {
        run.outcome = "error";
        run.detail = "exit code " + std::to_string(WEXITSTATUS(status));
    }
    std::ifstream in(run.trace);
    std::string line;
    bool ended = false;
    while (std::getline(in, line)) {
        // Exceptions are turned off, so a line cut short when a run dies comes back as a discarded
        // value and is skipped, and the lines before it still count.
        const auto j = nlohmann::json::parse(line, nullptr, false);
        if (j.is_discarded() || !j.is_object()) continue;
        const std::string type = j.value("type", "");
        if (type == "log") {
            const std::string text = j.value("text", "");
            if (text.find("[Autoplay] Stuck king") != std::string::npos) run.stuck.push_back(text);
        } else if (type == "end") {
            ended = true;
            run.time = j.value("t", 0.0);
            if (run.outcome == "not run") {
                // A game still "running" at its end line used up its game time, which the tables
                // call a timeout; other outcomes are taken over as written.
                const std::string o = j.value("outcome", "running");
                run.outcome = o == "running" ? "timeout" : o;
            }
        }
    }
    readFrameTimes(run);
    // Covers a child that exited with 0 but left no end line: without one there is no outcome to
    // trust, so it must not pass as finished.
    if (!ended && run.outcome == "not run") {
        run.outcome = "error";
        run.detail = "no end line in the trace";
    }
}

} // namespace

int BenchCommand::run(const std::vector<std::string>& args) {
    Settings s;
    s.assets = engine::AssetCatalog::defaultRoot(std::filesystem::path(CROWNLAND_SOURCE_DIR) / "assets");
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // Takes the argument after the option and moves `i` past it, so the loop does not read the
        // value as an option of its own. False covers both a missing value and a bad one.
        auto value = [&](int lo, int hi, int& out) {
            if (i + 1 >= args.size()) return false;
            return number(args[++i], lo, hi, out);
        };
        if (a == "autoplay") continue;
        if (a == "--finger") {
            s.finger = true;
        } else if (a == "--fresh") {
            s.fresh = true;
        } else if (a == "--runs") {
            if (!value(1, 10000, s.runs)) return bad("--runs wants a count from 1 to 10000");
        } else if (a == "--first-seed") {
            if (!value(0, 1000000000, s.firstSeed)) return bad("--first-seed wants a seed from 0 to 1000000000");
        } else if (a == "--seconds") {
            if (!value(1, 24 * 3600, s.seconds)) return bad("--seconds wants whole seconds from 1 to a day");
        } else if (a == "--level") {
            if (!value(1, 1000000, s.level)) return bad("--level wants a level number of 1 or more");
        } else if (a == "--jobs") {
            if (!value(1, 64, s.jobs)) return bad("--jobs wants a count from 1 to 64");
        } else if (a == "--assets") {
            if (i + 1 >= args.size()) return bad("--assets needs a folder");
            s.assets = args[++i];
        } else if (a == "--profile") {
            if (i + 1 >= args.size()) return bad("--profile needs a folder");
            s.profile = args[++i];
            std::error_code ec;
            if (!std::filesystem::is_directory(s.profile, ec))
                return bad("--profile " + s.profile.string() + " is not a folder");
        } else if (a.rfind("--", 0) == 0) {
            return bad("unknown option \"" + a + "\"");
        } else {
            return bad("unknown benchmark \"" + a + "\" (there is: autoplay)");
        }
    }

    // Checked after the loop, because the two options may come in either order.
    if (s.fresh && !s.profile.empty()) return bad("--fresh and --profile exclude each other");

    engine::AssetCatalog catalog(s.assets);
    engine::LoadReport report;
    if (!catalog.open(report)) {
        std::fprintf(stderr, "crownland bench: %s\n", report.text().c_str());
        return 2;
    }
    // With 11 scenes, for example, the levels are 1 to 10.
    const int levels = catalog.sceneCount() - 1;  // scene 0 is the start scene
    if (levels < 1) {
        std::fprintf(stderr, "crownland bench: %s has no level scenes\n", s.assets.string().c_str());
        return 2;
    }
    std::error_code ec;
    // Resolves the running executable's own path through Linux's /proc, so each child is the same
    // program as the bench, whatever the current folder or PATH.
    const std::string self = std::filesystem::read_symlink("/proc/self/exe", ec).string();
    if (ec || self.empty()) {
        std::fprintf(stderr, "crownland bench: cannot find the crownland executable\n");
        return 1;
    }
    // mkdtemp replaces the six X characters in place, so it needs a writable string, and `folder`
    // may be taken from it only afterwards.
    std::string pattern = (std::filesystem::temp_directory_path() / "crownland-bench-XXXXXX").string();
    if (!mkdtemp(pattern.data())) {
        std::fprintf(stderr, "crownland bench: cannot make a temporary folder\n");
        return 1;
    }
    const std::filesystem::path folder = pattern;

    std::vector<Run> runs;
    for (int level = 1; level <= levels; ++level) {
        if (s.level && level != s.level) continue;
        // Seeds run from firstSeed up to but not including firstSeed + runs: 5 with 3 runs gives
        // 5, 6 and 7. The limits on both options keep the sum at 1000010000 or less, which fits a
        // 32-bit int.
        for (int seed = s.firstSeed; seed < s.firstSeed + s.runs; ++seed) {
            Run r;
            r.level = level;
            r.seed = seed;
            const std::string name = "level" + std::to_string(level) + "-seed" + std::to_string(seed);
            r.trace = folder / (name + ".jsonl");
            r.log = folder / (name + ".log");
            if (!s.profile.empty()) r.profile = folder / (name + "-profile");
            runs.push_back(r);
        }
    }
    // At least one seed is always asked for, so the list is empty only when --level names a level
    // above the last. The folder already exists at this point and is removed before the refusal.
    if (runs.empty()) {
        std::filesystem::remove_all(folder, ec);
        return bad("there is no level " + std::to_string(s.level) + " (levels 1 to " + std::to_string(levels) + ")");
    }
    // hardware_concurrency() may return 0 when the count is unknown, and the clamp turns that into
    // 1; 16 threads give 4. A --jobs value skips this cap.
    const int jobs = s.jobs ? s.jobs : std::clamp(static_cast<int>(std::thread::hardware_concurrency()), 1, 4);
    std::printf("autoplay: %zu runs (seeds %d to %d per level, up to %d s of game time each), %d at a time; %s\n",
                runs.size(), s.firstSeed, s.firstSeed + s.runs - 1, s.seconds, jobs,
                !s.profile.empty() ? "each from a copy of the profile given"
                : s.fresh          ? "each from a fresh profile"
                                   : "the player's upgrades at the rivals' level (level / 4 + 1)");
    // Shows the line before the long wait even when stdout is a pipe or a file and therefore
    // buffered.
    std::fflush(stdout);

    // At most `jobs` runs at once; each is read as soon as it ends.
    size_t next = 0, done = 0;
    std::map<pid_t, Run*> running;
    while (done < runs.size()) {
        // Refills the free places before each wait. A run that cannot start counts as done at once
        // and takes no place, so the loop goes on to the next one.
        while (next < runs.size() && static_cast<int>(running.size()) < jobs) {
            Run& r = runs[next++];
            if (start(r, s, self)) {
                running[r.pid] = &r;
            } else {
                r.outcome = "error";
                r.detail = "could not start";
                ++done;
            }
        }
        // Nothing running after the refill means that every run has been handed out and the last
        // ones failed to start; waiting would have no child to wait for, and the outer condition
        // ends the loop.
        if (running.empty()) continue;
        int status = 0;
        // Waits for whichever child ends first, so a long run does not hold up the free places. If
        // waiting fails, the runs not yet read keep their outcome and count as not clean below.
        const pid_t pid = waitpid(-1, &status, 0);
        if (pid < 0) break;
        auto it = running.find(pid);
        if (it == running.end()) continue;
        read(*it->second, status);
        running.erase(it);
        ++done;
    }

    // Frame times are the frame thread's CPU time outside scene loads, which other work on
    // the machine does not inflate; "x real" is game time over wall time, "x cpu" over CPU time.
    std::printf("\n%-6s %-5s %-8s %10s %9s %8s %7s %7s  %s\n", "level", "seed", "outcome", "game time", "worst ms", "p99 ms",
                "x real", "x cpu", "notes");
    int clean = 0;
    for (const Run& r : runs) {
        std::string notes = r.detail;
        for (const std::string& line : r.stuck) notes += (notes.empty() ? "" : "; ") + line;
        // Defeat is as good as victory here: the bench checks that games finish, not who wins. One
        // stuck message is enough to spoil a finished run.
        const bool ok = (r.outcome == "won" || r.outcome == "lost") && r.stuck.empty();
        if (ok) ++clean;
        std::printf("%-6d %-5d %-8s %9.1fs %9s %8s %7s %7s  %s\n", r.level, r.seed, r.outcome.c_str(), r.time,
                    ms(r.worst).c_str(), ms(r.p99).c_str(), r.wall > 0 ? ms(r.time / r.wall).c_str() : "-",
                    r.cpu > 0 ? ms(r.time / r.cpu).c_str() : "-", notes.c_str());
    }

    std::printf("\n%-6s %5s %5s %8s %6s %6s %6s %9s %9s %9s %9s %8s %7s %7s\n", "level", "won", "lost", "timeout", "crash",
                "error", "stuck", "fastest", "median", "slowest", "worst ms", "p99 ms", "x real", "x cpu");
    double allGame = 0, allWall = 0, allCpu = 0, allWorst = -1, allP99 = -1;
    for (int level = 1; level <= levels; ++level) {
        std::map<std::string, int> count;
        int stuck = 0;
        std::vector<double> times;
        // Only decided games enter `times`, so a timeout does not pose as the slowest game; it
        // appears in its own column instead.
        for (const Run& r : runs) {
            if (r.level != level) continue;
            ++count[r.outcome];
            if (!r.stuck.empty()) ++stuck;
            if (r.outcome == "won" || r.outcome == "lost") times.push_back(r.time);
        }
        if (count.empty()) continue;
        std::sort(times.begin(), times.end());
        // Fractions of a second are cut off, so 61.9 prints as "61s". With an even number of games
        // the median index picks the upper of the middle two: of four sorted times it is the
        // third.
        auto at = [&](size_t i) { return times.empty() ? std::string("-") : std::to_string(static_cast<int>(times[i])) + "s"; };
        // The level's worst frame and worst 99th percentile over its runs; game over wall time.
        double game = 0, wall = 0, cpu = 0, worst = -1, p99 = -1;
        for (const Run& r : runs) {
            // Runs without a frame-time line have a wall time of -1. They are left out entirely,
            // so that game, wall and CPU time are summed over the same runs.
            if (r.level != level || r.wall <= 0) continue;
            game += r.time;
            wall += r.wall;
            cpu += r.cpu;
            worst = std::max(worst, r.worst);
            p99 = std::max(p99, r.p99);
        }
        // The sums are divided only at the end, which weights long runs properly: 600 s of game in
        // 10 s and another 600 s in 30 s give 1200 / 40 = 30, not the average of 60 and 20.
        allGame += game;
        allWall += wall;
        allCpu += cpu;
        allWorst = std::max(allWorst, worst);
        allP99 = std::max(allP99, p99);
        std::printf("%-6d %5d %5d %8d %6d %6d %6d %9s %9s %9s %9s %8s %7s %7s\n", level, count["won"], count["lost"],
                    count["timeout"], count["crash"], count["error"], stuck, at(0).c_str(), at(times.size() / 2).c_str(),
                    at(times.empty() ? 0 : times.size() - 1).c_str(), ms(worst).c_str(), ms(p99).c_str(),
                    wall > 0 ? ms(game / wall).c_str() : "-", cpu > 0 ? ms(game / cpu).c_str() : "-");
    }
    if (allWall > 0)
        std::printf("%-6s %63s %9s %8s %7s %7s\n", "all", "", ms(allWorst).c_str(), ms(allP99).c_str(),
                    ms(allGame / allWall).c_str(), allCpu > 0 ? ms(allGame / allCpu).c_str() : "-");
    std::printf("\n%d of %zu runs ended in victory or defeat within %d s with no king stuck\n", clean, runs.size(),
                s.seconds);
    // The traces and logs are deleted only when every run was clean; otherwise they stay behind as
    // evidence, and their folder is printed.
    if (clean == static_cast<int>(runs.size())) std::filesystem::remove_all(folder, ec);
    else std::printf("traces and logs: %s\n", folder.string().c_str());
    return clean == static_cast<int>(runs.size()) ? 0 : 1;
}
