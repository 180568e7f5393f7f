/*
 * Keeps four words of xorshift state and derives every kind of draw from nextBits. The results
 * therefore depend on the seed and on the exact sequence of calls: a point in the circle uses two
 * draws, one inside the sphere three, so an added draw shifts all later ones.
 */
#include "engine/runtime/Random.h"

#include <algorithm>
#include <cmath>
#include <glm/geometric.hpp>

namespace engine {

Random& Random::global() {
    static Random generator(0);
    return generator;
}

void Random::setSeed(int32_t seed) {
    // Spread the seed over the four words; xorshift needs a non-zero state.
    x_ = static_cast<uint32_t>(seed);
    y_ = x_ * 1812433253u + 1u;
    z_ = y_ * 1812433253u + 1u;
    w_ = z_ * 1812433253u + 1u;
    if ((x_ | y_ | z_ | w_) == 0) w_ = 1;
}

uint32_t Random::nextBits() {
    uint32_t t = x_ ^ (x_ << 11);
    x_ = y_;
    y_ = z_;
    z_ = w_;
    w_ = w_ ^ (w_ >> 19) ^ t ^ (t >> 8);
    return w_;
}

float Random::value() {
    // 23 bits over 2^23 - 1 so that both 0 and 1 can come out exactly.
    return static_cast<float>(nextBits() & 0x7FFFFFu) / 8388607.0f;
}

float Random::range(float min, float max) {
    return min + (max - min) * value();
}

int32_t Random::range(int32_t min, int32_t max) {
    // An empty range returns without drawing, leaving the sequence where it was.
    if (max <= min) return min;
    // Widened first, as the full int32 span does not fit in 32 signed bits. For range(3, 7) the
    // span is 4, and bits of 10 give 3 + 10 % 4 = 5.
    const uint64_t span = static_cast<uint64_t>(static_cast<int64_t>(max) - min);
    return static_cast<int32_t>(min + static_cast<int64_t>(nextBits() % span));
}

glm::vec2 Random::insideUnitCircle() {
    const float angle = value() * 6.28318530718f;
    // Area grows with the square of the radius, so the root spreads points evenly: 0.25 becomes
    // radius 0.5.
    const float radius = std::sqrt(value());
    return {std::cos(angle) * radius, std::sin(angle) * radius};
}

glm::vec3 Random::onUnitSphere() {
    // Slices of equal height cover equal area on a sphere, so an even z gives even points.
    const float z = range(-1.0f, 1.0f);
    const float angle = value() * 6.28318530718f;
    const float r = std::sqrt(std::max(0.0f, 1.0f - z * z));
    return {r * std::cos(angle), r * std::sin(angle), z};
}

glm::vec3 Random::insideUnitSphere() {
    // Volume grows with the cube, hence the cube root: 0.125 becomes radius 0.5.
    return onUnitSphere() * std::cbrt(value());
}

} // namespace engine
