#pragma once
// The world's crowd: CrowdAgent and CrowdObstacle components on one CrowdWorld. Each physics
// step (after the components' own fixed updates, so velocities and facings set there count)
// it takes in what the components changed, steps the crowd on the navigation surface (when
// the world has one), writes positions back, slows obstacle bodies and tells reach listeners.
// Physics casts see its agents as well.
#include <cstdint>
#include <optional>
#include <vector>

#include "engine/crowd/CrowdWorld.h"
#include "engine/physics/PhysicsSystem.h"
#include "engine/runtime/Ref.h"
#include "engine/runtime/World.h"

namespace engine {

class CrowdAgent;
class CrowdObstacle;

class CrowdSystem : public WorldSystem, public QuerySource {
public:
    // Systems live as long as their world: the physics system keeps asking this one.
    explicit CrowdSystem(World& world);
    static CrowdSystem& of(World& world);

    CrowdWorld& crowd() { return crowd_; }
    const CrowdWorld& crowd() const { return crowd_; }
    // The component of an agent, or null.
    CrowdAgent* agentOf(CrowdId id) const;

    void fixedStep(World& world, float dt) override;

    std::optional<RaycastHit> raycast(const glm::vec3& origin, const glm::vec3& direction, float maxDistance,
                                      uint32_t mask) const override;
    std::optional<RaycastHit> sphereCast(const glm::vec3& origin, float radius, const glm::vec3& direction,
                                         float maxDistance, uint32_t mask) const override;
    void raycastFan(const glm::vec3& origin, const std::vector<glm::vec3>& directions, float maxDistance,
                    uint32_t mask, std::vector<std::optional<RaycastHit>>& out) const override;

private:
    friend class CrowdAgent;
    friend class CrowdObstacle;

    void attach(CrowdAgent& agent);
    void detach(CrowdAgent& agent);
    void attach(CrowdObstacle& obstacle);
    void detach(CrowdObstacle& obstacle);
    void sync(CrowdAgent& agent);
    void deliver();
    std::optional<RaycastHit> toHit(const std::optional<CrowdHit>& hit) const;

    World& world_;
    CrowdWorld crowd_;
    std::vector<Ref<CrowdAgent>> agents_;  // by crowd slot
    std::vector<Ref<CrowdObstacle>> obstacles_;  // in order of joining
    std::vector<Ref<CrowdObstacle>> stepped_;    // those of the last step, as the crowd has them
    uint64_t nextSerial_ = 1;
    mutable std::vector<std::optional<CrowdHit>> fanHits_;
};

} // namespace engine
