#pragma once
// Many small agents on a plane: upright cylinders kept in flat arrays, a uniform grid rebuilt
// every step, separation so no two overlap, movement bounded by a surface, and the queries
// agents need (reach overlaps as enter/exit events, rays, circle overlaps, nearest).
//
// Obstacles are circles set from outside before each step: agents are pushed out of them and
// never push them; how hard agents of other teams pushed back is reported per obstacle. Everything runs in
// slot order, so a run depends only on the sequence of calls, never on memory addresses.
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include "engine/crowd/CrowdGrid.h"

namespace engine {

struct CrowdId {
    uint32_t index = UINT32_MAX;
    uint32_t generation = 0;
    bool valid() const { return index != UINT32_MAX; }
    bool operator==(const CrowdId&) const = default;
};

// Where agents may stand. move() goes from `from` toward `to` as far as the surface allows and
// returns the point reached, its height included; `cell` is the implementation's memo of
// where the agent was last found (0 at first).
class CrowdSurface {
public:
    virtual ~CrowdSurface() = default;
    virtual glm::vec3 move(const glm::vec3& from, const glm::vec3& to, uint32_t& cell) const = 0;
};

struct CrowdAgentDesc {
    glm::vec3 position{0.0f};
    float radius = 0.2f;
    float height = 1.0f;
    int layer = 0;
    uint32_t team = 0;          // 0 meets every team; agents of one other team never reach each other
    float reachOffset = 0.0f;   // reach circle's centre, this far ahead along the facing
    float reachRadius = 0.0f;   // 0: no reach
    uint64_t user = 0;
};

struct CrowdObstacleDesc {
    glm::vec3 position{0.0f};
    float radius = 0.3f;
    float height = 1.0f;
    int layer = 0;
    uint32_t team = 0;   // its own team's agents are pushed out as by a wall and push nothing back
    float share = 0.5f;  // of each overlap the agent takes on the obstacle's side (reported back)
    uint64_t user = 0;   // stable across steps: reach overlaps are kept by it
};

// A reach circle began or stopped meeting an agent or an obstacle.
struct CrowdEvent {
    CrowdId agent;             // whose reach
    bool enter = true;
    bool obstacle = false;     // `other` is an agent, or `otherUser` names an obstacle
    CrowdId other;
    uint64_t otherUser = 0;
};

struct CrowdHit {
    CrowdId agent;
    float distance = 0.0f;
    glm::vec3 point{0.0f};
    glm::vec3 normal{0.0f, 1.0f, 0.0f};
};

class CrowdWorld {
public:
    enum Flag : uint32_t {
        kPinned = 1u,  // not moved by its velocity nor pushed; still pushes others
    };

    explicit CrowdWorld(float cellSize = 0.5f);

    CrowdId add(const CrowdAgentDesc& desc);
    void remove(CrowdId id);  // its reach overlaps end silently
    bool contains(CrowdId id) const;
    size_t size() const { return live_; }

    glm::vec3 position(CrowdId id) const;
    void setPosition(CrowdId id, const glm::vec3& p);  // a teleport
    glm::vec2 velocity(CrowdId id) const;
    void setVelocity(CrowdId id, const glm::vec2& v);
    glm::vec2 facing(CrowdId id) const;
    void setFacing(CrowdId id, const glm::vec2& f);  // unit length or zero
    float radius(CrowdId id) const;
    void setRadius(CrowdId id, float r);
    void setHeight(CrowdId id, float h);
    void setTeam(CrowdId id, uint32_t team);
    void setLayer(CrowdId id, int layer);
    void setReach(CrowdId id, float offset, float radius);
    uint32_t flags(CrowdId id) const;
    void setFlags(CrowdId id, uint32_t flags);
    uint64_t user(CrowdId id) const;

    // How many relaxation passes separation makes each step.
    void setIterations(int n) { iterations_ = n < 1 ? 1 : n; }
    // Friction. `contact`: the sideways speed an agent pressing on another loses, per unit of
    // the speed heading into it. `ground`: how fast an agent slows by itself (units/s^2).
    void setFriction(float contact, float ground);

    void setObstacles(std::vector<CrowdObstacleDesc> obstacles);
    const std::vector<CrowdObstacleDesc>& obstacles() const { return obstacles_; }
    // Per obstacle, the pushes agents of other teams gave it in the last step (world units, XZ): their sum,
    // no longer than the largest one.
    const std::vector<glm::vec2>& obstaclePush() const { return push_; }

    // Moves agents by their velocity, separates them, bounds them by `surface` (may be null),
    // takes from each velocity what heads into a contact or the surface's edge, then finds
    // the reach events.
    void step(float dt, const CrowdSurface* surface = nullptr);
    const std::vector<CrowdEvent>& events() const { return events_; }

    // Casts see an agent only where they pass through its cylinder, never one they start
    // inside (in plan). Layer masks as in physics: bit n, agents on layer n.
    std::optional<CrowdHit> raycast(const glm::vec3& origin, const glm::vec3& direction, float maxDistance,
                                    uint32_t mask) const;
    // out[i] = raycast along directions[i], bit for bit; the agents near are found once.
    void raycastFan(const glm::vec3& origin, const std::vector<glm::vec3>& directions, float maxDistance,
                    uint32_t mask, std::vector<std::optional<CrowdHit>>& out) const;
    std::optional<CrowdHit> sphereCast(const glm::vec3& origin, float radius, const glm::vec3& direction,
                                       float maxDistance, uint32_t mask) const;
    // Agents whose circle meets the circle (plan only), in slot order.
    std::vector<CrowdId> overlapCircle(const glm::vec3& center, float radius, uint32_t mask) const;
    // Up to `count` nearest agents within maxDistance whose team is not `skipTeam`, nearest
    // first (ties by slot).
    std::vector<CrowdId> nearest(const glm::vec3& center, int count, float maxDistance, uint32_t mask,
                                 uint32_t skipTeam = 0) const;

    // Largest overlap depth between two agents not both pinned, all pairs checked: for tests.
    float worstOverlap() const;

private:
    bool live(CrowdId id) const { return id.index < gen_.size() && alive_[id.index] && gen_[id.index] == id.generation; }
    CrowdId idOf(uint32_t slot) const { return {slot, gen_[slot]}; }
    void ensureGrid() const;
    template <class F>
    void forNear(glm::vec2 lo, glm::vec2 hi, F&& f) const;
    // A cast of a circle `grow` wide (0: a ray), unit direction, in plan too.
    struct Ray {
        Ray(const glm::vec3& from, const glm::vec3& direction, float maxDistance, float grow);
        glm::vec3 origin, d3{0.0f};
        glm::vec2 o{0.0f}, d{0.0f};
        float a = 0.0f, length, grow;
        bool valid = false;
    };
    struct Entry {
        float t;
        bool side;  // through the cylinder's side, not a cap
    };
    // The least distance wins, then the least slot: the same answer in any order of offers.
    struct Nearest {
        bool found = false;
        uint32_t slot = 0;
        Entry entry{};
        void offer(uint32_t j, const std::optional<Entry>& e) {
            if (e && (!found || e->t < entry.t || (e->t == entry.t && j < slot))) {
                found = true;
                slot = j;
                entry = *e;
            }
        }
    };
    std::optional<Entry> enter(uint32_t j, const Ray& ray) const;
    CrowdHit hitAt(uint32_t j, const Ray& ray, const Entry& e) const;
    std::optional<CrowdHit> castCircle(const glm::vec3& origin, const glm::vec3& direction, float maxDistance,
                                       float grow, uint32_t mask) const;
    void separate();
    void findEvents();

    // Flat records, one slot each.
    std::vector<glm::vec2> pos_, vel_, facing_;
    std::vector<float> y_, radius_, height_, reachOffset_, reachRadius_;
    std::vector<uint32_t> team_, flags_, gen_, cell_;
    std::vector<int> layer_;
    std::vector<uint64_t> user_;
    std::vector<uint8_t> alive_;
    std::vector<uint32_t> free_;
    size_t live_ = 0;
    int iterations_ = 4;
    float contactFriction_ = 1.0f;
    float groundFriction_ = 0.0f;

    std::vector<CrowdObstacleDesc> obstacles_;
    std::vector<glm::vec2> push_;
    std::vector<float> pushMost_;  // the largest single push on each, this step

    float cellSize_;
    mutable CrowdGrid grid_;
    mutable bool gridStale_ = true;
    mutable float maxRadius_ = 0.0f;  // as of the last grid build
    // A fan's agents: (gap to the origin, slot), then in that order what every ray needs of them.
    mutable std::vector<std::pair<float, uint32_t>> fanOrder_;
    struct FanAgents {
        std::vector<float> gap, mx, my, c;
        std::vector<uint32_t> slot;
        std::vector<uint32_t> pass;  // not bytes, which may alias the floats: the test loop vectorises
        void clear() {
            gap.clear();
            mx.clear();
            my.clear();
            c.clear();
            slot.clear();
        }
    };
    mutable FanAgents fan_;

    // Scratch kept between steps.
    std::vector<glm::vec2> start_, moved_;  // before the step; after moving, before separating
    std::vector<glm::vec2> byObstacle_;     // how far obstacles pushed each this step
    std::vector<float> giving_;             // the largest share of those obstacles
    // Near pairs (i, j > i): pairs_[pairStart_[i] .. pairEnd_[i]) are the j of slot i.
    std::vector<uint32_t> pairs_, pairStart_, pairEnd_;

    // Reach overlaps: sorted keys (agent slot, kind, other slot or obstacle index).
    struct Overlap {
        uint32_t agent;
        uint32_t agentGen;
        bool obstacle;
        uint32_t other;
        uint32_t otherGen;
        uint64_t otherUser;
        bool operator<(const Overlap& o) const;
        bool same(const Overlap& o) const;
    };
    std::vector<Overlap> overlaps_, found_;
    std::vector<CrowdEvent> events_;
};

} // namespace engine
