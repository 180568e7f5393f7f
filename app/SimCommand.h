#pragma once
// `crownland sim ...`: the real game headless at 1/60 s frames (ARCHITECTURE.md, section 5),
// and the bare `crownland` without a display: a level run headless with a progress line.
#include <string>
#include <vector>

class SimCommand {
public:
    // Exit code: 0 done, 1 the game failed to run, 2 bad arguments or bad level data (the
    // message on stderr).
    static int run(const std::vector<std::string>& args);
    // The player's stored level autoplayed until it is won or lost (at most 10 minutes of game
    // time, or CROWNLAND_DEMO_SECONDS), in a temporary profile, printing progress and a summary
    // on stdout.
    static int demo();
};
