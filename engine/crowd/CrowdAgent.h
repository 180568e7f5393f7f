#pragma once
// A member of the world's crowd: an upright cylinder on the plane that the crowd system moves
// by its velocity, keeps apart from the others and on the navigation surface, and writes back
// to the object's position every physics step. Moving the object's transform teleports it.
// Sizes scale with the object. Its reach (a circle ahead of it, along the object's forward)
// tells components on the object that implement CrowdReachListener what enters and leaves it.
#include <cstdint>

#include <glm/vec3.hpp>

#include "engine/crowd/CrowdWorld.h"
#include "engine/runtime/Component.h"

namespace engine {

class CrowdSystem;
class SceneObject;

class CrowdReachListener {
public:
    virtual ~CrowdReachListener() = default;
    // `other` is the object of the agent or obstacle met.
    virtual void onReachEnter(SceneObject& other) = 0;
    virtual void onReachExit(SceneObject& other) {}
};

class CrowdAgent : public Component {
    ENGINE_COMPONENT(CrowdAgent)
public:
    float radius = 0.2f;
    float height = 1.0f;
    float reachOffset = 0.0f;  // the reach circle's centre ahead of the object
    float reachRadius = 0.0f;  // 0: no reach

    // Agents of one non-zero team never reach each other.
    void setTeam(uint32_t team);
    uint32_t team() const { return team_; }

    // Horizontal; y is ignored and read as 0. A pinned agent has none and takes none.
    glm::vec3 velocity() const;
    void setVelocity(const glm::vec3& v);
    // A pinned agent stays where it is and is not pushed; others still part from it. It
    // starts again from rest.
    void setPinned(bool pinned);
    bool pinned() const { return pinned_; }

    CrowdId id() const { return rt_.id; }

protected:
    void onEnable() override;
    void onDisable() override;

private:
    friend class CrowdSystem;

    // The system's bookkeeping: a copy (a clone of the object) is another agent.
    struct Runtime {
        CrowdId id;
        CrowdSystem* system = nullptr;  // the crowd it is in (set with id)
        glm::vec3 written{0.0f};  // where the system last put the object
        CrowdReachListener* listener = nullptr;
        Runtime() = default;
        Runtime(const Runtime&) {}
        Runtime& operator=(const Runtime&) { return *this; }
    };

    uint32_t team_ = 0;
    bool pinned_ = false;
    glm::vec3 velocity_{0.0f};  // kept while not in the crowd
    Runtime rt_;
};

} // namespace engine
