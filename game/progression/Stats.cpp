/*
 * Derives play time from a clock reading supplied by the caller.
 */
#include "game/progression/Stats.h"

namespace game {

void Stats::SetTime(float now) { playTime = now - startTime; }

} // namespace game
