/*
 * Turns single draws from the engine's shared generator into a coin flip, a sign or a chance,
 * keeping no state here.
 */
#include "game/core/Randomly.h"

#include <algorithm>

namespace game::Randomly {

bool boolean() { return engine::Random::global().value() < 0.5f; }
int sign() { return engine::Random::global().value() < 0.5f ? -1 : 1; }
float value() { return engine::Random::global().value(); }

bool Maybe(float p) { return engine::Random::global().value() < std::clamp(p, 0.0f, 1.0f); }

} // namespace game::Randomly
