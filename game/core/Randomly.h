#pragma once
// Random choices on the engine's global generator (seeded per level by the loader).
#include "engine/runtime/Random.h"

namespace game::Randomly {

bool boolean();        // true when a random value is below 0.5
int sign();            // -1 when a random value is below 0.5, else 1
float value();         // in [0, 1], both ends possible

// True when a random value is below p clamped to [0, 1]: Maybe(0) never, Maybe(1) unless
// the value is exactly 1.
bool Maybe(float p);

// A uniformly chosen member of T, whose members must be 0 .. Count - 1.
template <typename T, int Count>
T Enum() {
    static_assert(Count > 0, "an enumeration to pick from needs members");
    return static_cast<T>(engine::Random::global().range(0, Count));
}

} // namespace game::Randomly
