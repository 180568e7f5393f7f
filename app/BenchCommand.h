#pragma once
// `crownland bench [NAME ...]`: the game's own benchmarks. "autoplay" plays every starter
// level again and again with a KingAI on the player's king, each run a `crownland sim
// --autoplay` of its own (so a crash ends one run, not the bench), and prints a table of
// outcomes and game times. A run must end in victory or defeat within its game time, and no
// king may get stuck.
#include <string>
#include <vector>

class BenchCommand {
public:
    // Exit code: 0 when every run ended cleanly, 1 when one did not (or the runs could not be
    // started), 2 for bad arguments.
    static int run(const std::vector<std::string>& args);
};
