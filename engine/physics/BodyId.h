#pragma once
// Handle of a rigid body in a PhysicsWorld. Generation-checked: once the body is removed,
// every copy of its id reads as absent, even after its slot is reused.
#include <cstdint>

namespace engine {

struct BodyId {
    uint32_t index = 0;
    uint32_t generation = 0;  // 0 never names a live body

    bool valid() const { return generation != 0; }
    friend bool operator==(const BodyId&, const BodyId&) = default;
};

} // namespace engine
