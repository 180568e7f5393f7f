#pragma once
// `crownland sim ...`: the real game headless at 1/60 s frames (ARCHITECTURE.md, section 5),
// and the bare `crownland` without a display: a level run headless with a progress line.
#include <string>
#include <vector>

#include "game/sim/SimOptions.h"

class SimCommand {
public:
    // Exit code: 0 done, 1 the game failed to run, 2 bad arguments or bad level data (the
    // message on stderr).
    static int run(const std::vector<std::string>& args);
    // A level autoplayed until it is won or lost (at most 10 minutes of game time, or
    // CROWNLAND_DEMO_SECONDS), in a temporary profile, printing progress and a summary on
    // stdout. The level is `chosen.level`, else the one stored in `chosen.profile` (else the
    // player's own profile), which is only read; the cohort and data folder come from `chosen`.
    static int demo(const game::SimOptions& chosen = {});
};
