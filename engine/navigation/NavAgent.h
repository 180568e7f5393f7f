#pragma once
// Plans paths over the navigation surface for the object it sits on; it never moves or turns
// that object. Whoever moves the object (a rigid body, as a rule) reads hasPath() and
// desiredVelocity() and moves it; the agent's corridor follows the object every frame.
//
// A destination is a request that the navigation system serves within its per-frame budget;
// until then pathPending() is true and any earlier path stays in use. An agent that is
// disabled, deactivated or destroyed drops its request and path; enabled again it starts
// without either. Off the surface, or with no surface at all, it has no path.
#include <array>

#include <glm/vec3.hpp>

#include "engine/runtime/Component.h"

namespace engine {

class NavAgent : public Component {
    ENGINE_COMPONENT(NavAgent)
public:
    float speed = 3.5f;          // length of desiredVelocity away from the path's end
    float radius = 0.3f;         // corners closer than half of it count as passed
    float acceleration = 8.0f;   // braking toward the path's end; 0 turns braking off
    float angularSpeed = 120.0f; // data only
    bool updateRotation = true;  // data only: the agent never moves or turns its object
    glm::vec3 velocity{0.0f};    // data only: kept for callers, never integrated

    // Queues a path request toward `target`, replacing one still pending. Stored but not
    // requested while the agent is not active and enabled.
    void setDestination(glm::vec3 target);
    glm::vec3 destination() const { return destination_; }
    // A path (complete or partial) toward the destination is in use.
    bool hasPath() const { return rt_.hasPath; }
    bool pathPending() const { return rt_.requested || rt_.queued; }
    // Toward the next corner from the object's current position (horizontal), `speed` long,
    // slowing over the last stretch to the path's end; zero without a path.
    glm::vec3 desiredVelocity() const;
    void setVelocity(glm::vec3 v) { velocity = v; }
    // Drops the path and any pending request; the destination value stays.
    void resetPath();

    // The corners the path turns at next, as of the last navigation update (at most 3).
    int cornerCount() const { return rt_.hasPath ? rt_.cornerCount : 0; }
    glm::vec3 corner(int i) const { return rt_.corners[size_t(i)]; }

protected:
    void onEnable() override;
    void onDisable() override;

private:
    friend class NavigationSystem;

    // The navigation system's bookkeeping for this agent. A copy (a clone of the object)
    // starts afresh: it is another agent.
    struct Runtime {
        static constexpr int kCorners = 3;
        int slot = -1;           // the system's slot while attached
        bool requested = false;  // a destination set since the system last looked
        bool queued = false;     // waiting for (or in) a path search
        bool hasPath = false;
        bool lastIsEnd = false;  // the last corner is the path's end
        int cornerCount = 0;
        std::array<glm::vec3, kCorners> corners{};

        Runtime() = default;
        Runtime(const Runtime&) {}
        Runtime& operator=(const Runtime&) { return *this; }
        void clear() {
            slot = -1;
            requested = queued = hasPath = lastIsEnd = false;
            cornerCount = 0;
        }
    };

    glm::vec3 destination_{0.0f};
    Runtime rt_;
};

} // namespace engine
