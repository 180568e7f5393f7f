#pragma once
// A circle the crowd's agents are pushed out of and never push: a building, or a body moved by
// physics. On an object with a rigid body, the agents of other teams it presses into take away
// part of its velocity toward them (`share` of an overlap, never turning it back; a crowd as its hardest
// single push), so agents slow it and push it aside where it stands. Agents' reach meets it
// like another agent.
#include <cstdint>

#include "engine/runtime/Component.h"

namespace engine {

class CrowdObstacle : public Component {
    ENGINE_COMPONENT(CrowdObstacle)
public:
    float radius = 0.5f;   // scales with the object
    float height = 1.0f;
    float share = 0.0f;    // 0: agents never slow it; 0.5: as another agent of the same mass
    uint32_t team = 0;     // as CrowdAgent::setTeam; its own team's agents give way to it

protected:
    void onEnable() override;
    void onDisable() override;

private:
    friend class CrowdSystem;
    struct Runtime {
        uint64_t serial = 0;
        Runtime() = default;
        Runtime(const Runtime&) {}
        Runtime& operator=(const Runtime&) { return *this; }
    };
    Runtime rt_;
};

} // namespace engine
