#pragma once
// The navigation surface of a world and the path planning of its agents.
//
// Agents never move: each frame (in update) the system settles new destinations, runs the
// queued path searches as sliced A* within the per-frame iteration budget, then moves each
// agent's path corridor to where its object now is and finds the next corners, from which
// NavAgent::desiredVelocity steers. Requests wait in one queue in arrival order; a new
// destination for an agent already waiting keeps its place, so no agent starves however
// often it re-plans (one whose search is under way finishes it, then asks again). A
// destination on a polygon the corridor already crosses, or on the agent's own, needs no
// search. An object that leaves its corridor (pushed off the surface, or moved through a
// wall) loses its path and, back on the surface, asks again from where it is.
#include <cstdint>
#include <deque>
#include <memory>
#include <vector>

#include <glm/vec3.hpp>

#include "engine/navigation/NavMeshBuilder.h"
#include "engine/runtime/Ref.h"
#include "engine/runtime/World.h"

class dtNavMesh;
class dtNavMeshQuery;
class dtQueryFilter;
class dtPathCorridor;

namespace engine {

class NavAgent;
class NavSurface;

class NavigationSystem : public WorldSystem {
public:
    NavigationSystem();
    ~NavigationSystem() override;

    // The world's navigation system, added on first use.
    static NavigationSystem& of(World& world);

    // Sliced search iterations (polygons expanded) served per frame; at least 1.
    void setPathfindingBudget(int iterationsPerFrame);
    int pathfindingBudget() const { return budget_; }

    bool hasSurface() const { return mesh_ != nullptr; }
    int surfacePolygonCount() const { return polygons_; }
    // Nearest point on the surface within `extent` (half sizes) of p; false when none.
    bool closestPoint(glm::vec3 p, glm::vec3& out, glm::vec3 extent = {2, 4, 2}) const;
    // From `from` toward `to` along the surface, stopping at its edge, at the surface's height
    // there. `polygon` remembers where the mover stood (0: not known; a stale one is found
    // again). A mover off the surface is first put back on it; with no surface near, `to`.
    glm::vec3 moveAlong(const glm::vec3& from, const glm::vec3& to, uint32_t& polygon) const;

    // Replaces the surface with built data: every path is dropped and every agent that has a
    // destination asks again. False (the old surface kept) when Detour refuses the data.
    bool installSurface(NavMeshBuilder::Result built, const NavSurface* source);
    void removeSurface();
    // The surface component whose build is installed, or null.
    const NavSurface* surfaceSource() const;

    // What the last update did, for benchmarks and tests.
    struct FrameStats {
        int iterations = 0;  // search iterations spent
        int completed = 0;   // paths handed to agents (searched or taken from a corridor)
        int waiting = 0;     // requests still queued afterwards
    };
    const FrameStats& lastFrame() const { return stats_; }
    int agentCount() const;

    void update(World& world) override;

private:
    friend class NavAgent;

    struct Slot;
    struct Ticket {
        uint32_t slot;
        uint32_t serial;
    };

    void attach(NavAgent& agent);
    void detach(NavAgent& agent);
    void resetPath(NavAgent& agent);

    void request(Slot& s);
    void serve();
    void follow(Slot& s);
    void enqueue(Slot& s);
    void dropQueued(Slot& s);
    void dropCorridor(Slot& s);
    void release(Slot& s);
    bool locate(const glm::vec3& p, uint32_t& ref, float* at) const;
    Slot* waiting(const Ticket& t);

    std::unique_ptr<dtNavMesh, void (*)(dtNavMesh*)> mesh_;
    std::unique_ptr<dtNavMeshQuery, void (*)(dtNavMeshQuery*)> query_;   // per-frame queries
    std::unique_ptr<dtNavMeshQuery, void (*)(dtNavMeshQuery*)> search_;  // the sliced search
    std::unique_ptr<dtQueryFilter> filter_;
    Ref<NavSurface> source_;
    int polygons_ = 0;
    glm::vec3 locateExtent_{1.0f};  // how far off the surface an agent still counts as on it

    std::vector<Slot> slots_;
    std::vector<uint32_t> free_;
    std::deque<Ticket> queue_;
    bool searching_ = false;      // the queue's front has a sliced search under way
    uint32_t searchStatus_ = 0;
    uint32_t searchEnd_ = 0;      // the polygon that search heads for
    float searchFrom_[3] = {0, 0, 0};
    int budget_ = 100;
    FrameStats stats_;
};

} // namespace engine
