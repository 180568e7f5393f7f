#pragma once
// Handle of a collider in a PhysicsWorld; generation-checked like BodyId.
#include <compare>
#include <cstdint>

namespace engine {

struct ColliderId {
    uint32_t index = 0;
    uint32_t generation = 0;  // 0 never names a live collider

    bool valid() const { return generation != 0; }
    uint64_t key() const { return (uint64_t(generation) << 32) | index; }
    friend bool operator==(const ColliderId&, const ColliderId&) = default;
    friend auto operator<=>(const ColliderId& a, const ColliderId& b) { return a.key() <=> b.key(); }
};

} // namespace engine
