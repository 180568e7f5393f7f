#pragma once
// The one seedable random generator of the engine (xorshift128).
// value() is in [0, 1] with both ends possible; integer ranges exclude the top,
// float ranges include both ends. Frame thread only.
#include <cstdint>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

namespace engine {

class Random {
public:
    explicit Random(int32_t seed = 0) { setSeed(seed); }

    // The global generator every caller shares (the loader seeds it per level).
    static Random& global();

    void setSeed(int32_t seed);

    uint32_t nextBits();
    float value();                              // [0, 1], both ends possible
    float range(float min, float max);          // [min, max], both ends possible
    int32_t range(int32_t min, int32_t max);    // [min, max); min when max <= min
    glm::vec2 insideUnitCircle();
    glm::vec3 insideUnitSphere();
    glm::vec3 onUnitSphere();

private:
    uint32_t x_ = 0, y_ = 0, z_ = 0, w_ = 0;
};

} // namespace engine
