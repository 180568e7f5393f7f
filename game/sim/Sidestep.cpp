/*
 * Sums the time the king hardly moves between looks; past patience, it turns the wish a quarter
 * left or right at random.
 */
#include "game/sim/Sidestep.h"

#include <cmath>

#include <glm/geometric.hpp>

namespace game {

bool Sidestep::stepping(glm::vec2 at, float dt, glm::vec2& heading) {
    stillTime_ = glm::length(at - lastAt_) < still ? stillTime_ + dt : 0.0f;
    lastAt_ = at;
    if (left_ <= 0.0f) return false;
    // With looks 0.25 s apart, 0.75 s lasts three looks; the fourth returns false.
    left_ -= dt;
    heading = heading_;
    return true;
}

glm::vec2 Sidestep::choose(glm::vec2 want, std::mt19937& random) {
    if (stillTime_ <= patience || !(glm::length(want) > 0.0f)) return want;
    const float turn = std::bernoulli_distribution(0.5)(random) ? 1.5708f : -1.5708f;
    const float c = std::cos(turn), s = std::sin(turn);
    heading_ = {want.x * c - want.y * s, want.x * s + want.y * c};
    left_ = length;
    stillTime_ = 0.0f;
    return heading_;
}

} // namespace game
