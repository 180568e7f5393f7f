#include "engine/navigation/NavigationSystem.h"

#include <DetourCommon.h>
#include <DetourNavMesh.h>
#include <DetourNavMeshQuery.h>
#include <DetourPathCorridor.h>

#include <algorithm>
#include <type_traits>

#include "engine/navigation/NavAgent.h"
#include "engine/navigation/NavSurface.h"
#include "engine/runtime/Log.h"
#include "engine/runtime/SceneObject.h"

namespace engine {

static_assert(std::is_same_v<dtPolyRef, uint32_t>, "polygon references are kept as 32-bit values");

namespace {

constexpr int kMaxPath = 256;          // polygons a corridor holds
constexpr int kSearchNodes = 4096;     // nodes of the sliced search: partial paths beyond it
constexpr int kQueryNodes = 128;       // per-frame queries need only the small pools
// A destination snaps to the surface from this far: the middle of a large building or a
// point just out at sea still gets a path to the nearest place an agent can stand.
constexpr float kDestinationExtent[3] = {5.0f, 4.0f, 5.0f};

void freeMesh(dtNavMesh* m) { dtFreeNavMesh(m); }
void freeQuery(dtNavMeshQuery* q) { dtFreeNavMeshQuery(q); }

float horizontalDistance2(const float* a, const glm::vec3& b) {
    const float dx = a[0] - b.x, dz = a[2] - b.z;
    return dx * dx + dz * dz;
}

} // namespace

struct NavigationSystem::Slot {
    bool used = false;
    Ref<NavAgent> agent;
    uint32_t serial = 0;  // moves on whenever a queued request stops counting
    std::unique_ptr<dtPathCorridor> corridor;
    bool hasCorridor = false;
    bool queued = false;
    bool wantsPath = false;     // has a destination it should have a path to
    dtPolyRef endRef = 0;       // the destination's polygon, 0 when it is off the surface
    float endPos[3] = {0, 0, 0};
    glm::vec3 followedAt{1e30f};  // object position at the last corner update
};

NavigationSystem::NavigationSystem()
    : mesh_(nullptr, freeMesh), query_(nullptr, freeQuery), search_(nullptr, freeQuery),
      filter_(std::make_unique<dtQueryFilter>()) {}

NavigationSystem::~NavigationSystem() = default;

NavigationSystem& NavigationSystem::of(World& world) {
    if (auto* s = world.system<NavigationSystem>()) return *s;
    return world.addSystem<NavigationSystem>();
}

const NavSurface* NavigationSystem::surfaceSource() const { return source_.get(); }

int NavigationSystem::agentCount() const { return int(slots_.size() - free_.size()); }

void NavigationSystem::setPathfindingBudget(int iterationsPerFrame) { budget_ = std::max(1, iterationsPerFrame); }

bool NavigationSystem::closestPoint(glm::vec3 p, glm::vec3& out, glm::vec3 extent) const {
    if (!query_) return false;
    const float half[3] = {std::abs(extent.x), std::abs(extent.y), std::abs(extent.z)};
    dtPolyRef ref = 0;
    float at[3];
    if (dtStatusFailed(query_->findNearestPoly(&p.x, half, filter_.get(), &ref, at)) || !ref) return false;
    out = {at[0], at[1], at[2]};
    return true;
}

static_assert(sizeof(dtPolyRef) == sizeof(uint32_t), "polygon handles are kept in 32 bits");

glm::vec3 NavigationSystem::moveAlong(const glm::vec3& from, const glm::vec3& to, uint32_t& polygon) const {
    if (!query_) return to;
    float start[3] = {from.x, from.y, from.z};
    dtPolyRef ref = polygon;
    if (!ref || !mesh_->isValidPolyRef(ref)) {
        // Far off (set down on the sea, say): the nearest point of the surface within reach.
        static constexpr float kFar[3] = {8.0f, 4.0f, 8.0f};
        if (!locate(from, ref, start) &&
            (dtStatusFailed(query_->findNearestPoly(&from.x, kFar, filter_.get(), &ref, start)) || !ref)) {
            polygon = 0;
            return to;
        }
    }
    constexpr int kVisited = 16;
    dtPolyRef visited[kVisited];
    int count = 0;
    float end[3];
    if (dtStatusFailed(query_->moveAlongSurface(ref, start, &to.x, filter_.get(), end, visited, &count, kVisited)) ||
        count == 0) {
        polygon = 0;
        return {start[0], start[1], start[2]};
    }
    polygon = visited[count - 1];
    float h;
    if (dtStatusSucceed(query_->getPolyHeight(polygon, end, &h))) end[1] = h;
    return {end[0], end[1], end[2]};
}

bool NavigationSystem::installSurface(NavMeshBuilder::Result built, const NavSurface* source) {
    if (!built.ok()) return false;
    std::unique_ptr<dtNavMesh, void (*)(dtNavMesh*)> mesh(dtAllocNavMesh(), freeMesh);
    if (!mesh || dtStatusFailed(mesh->init(built.data.get(), built.size, DT_TILE_FREE_DATA))) return false;
    built.data.release();  // the mesh owns it now
    std::unique_ptr<dtNavMeshQuery, void (*)(dtNavMeshQuery*)> query(dtAllocNavMeshQuery(), freeQuery);
    std::unique_ptr<dtNavMeshQuery, void (*)(dtNavMeshQuery*)> search(dtAllocNavMeshQuery(), freeQuery);
    if (!query || !search || dtStatusFailed(query->init(mesh.get(), kQueryNodes)) ||
        dtStatusFailed(search->init(mesh.get(), kSearchNodes)))
        return false;

    removeSurface();
    query_ = std::move(query);
    search_ = std::move(search);
    mesh_ = std::move(mesh);
    source_ = const_cast<NavSurface*>(source);
    polygons_ = built.polygons;
    // An object within about its radius of the eroded edge still stands on the surface.
    const float across = 2.0f * built.agentRadius + 2.0f * built.cellSize;
    locateExtent_ = {across, std::max(built.agentHeight, 0.5f), across};
    // Whoever wanted a path asks again on the new surface.
    for (Slot& s : slots_)
        if (NavAgent* a = s.agent.get(); s.used && a && s.wantsPath) a->rt_.requested = true;
    return true;
}

void NavigationSystem::removeSurface() {
    for (Slot& s : slots_) {
        if (!s.used || !s.agent) continue;
        dropQueued(s);
        dropCorridor(s);
    }
    queue_.clear();
    searching_ = false;
    query_.reset();
    search_.reset();
    mesh_.reset();
    source_ = nullptr;
    polygons_ = 0;
}

void NavigationSystem::attach(NavAgent& agent) {
    if (agent.rt_.slot >= 0) return;
    uint32_t id;
    if (!free_.empty()) {
        id = free_.back();
        free_.pop_back();
    } else {
        id = uint32_t(slots_.size());
        slots_.emplace_back();
        slots_.back().corridor = std::make_unique<dtPathCorridor>();
        slots_.back().corridor->init(kMaxPath);
    }
    Slot& s = slots_[id];
    s.used = true;
    s.agent = &agent;
    s.hasCorridor = s.queued = s.wantsPath = false;
    s.endRef = 0;
    s.followedAt = glm::vec3(1e30f);
    agent.rt_.clear();
    agent.rt_.slot = int(id);
}

void NavigationSystem::detach(NavAgent& agent) {
    const int id = agent.rt_.slot;
    if (id < 0 || size_t(id) >= slots_.size() || slots_[size_t(id)].agent.get() != &agent) {
        agent.rt_.clear();
        return;
    }
    Slot& s = slots_[size_t(id)];
    dropQueued(s);
    dropCorridor(s);
    s.wantsPath = false;
    release(s);
    agent.rt_.clear();
}

void NavigationSystem::release(Slot& s) {
    ++s.serial;
    s.queued = s.hasCorridor = s.wantsPath = false;
    s.used = false;
    s.agent = nullptr;
    free_.push_back(uint32_t(&s - slots_.data()));
}

void NavigationSystem::resetPath(NavAgent& agent) {
    const int id = agent.rt_.slot;
    if (id < 0 || size_t(id) >= slots_.size() || slots_[size_t(id)].agent.get() != &agent) return;
    Slot& s = slots_[size_t(id)];
    dropQueued(s);
    dropCorridor(s);
    s.wantsPath = false;
    agent.rt_.requested = false;
}

void NavigationSystem::dropQueued(Slot& s) {
    if (s.queued) ++s.serial;  // its ticket in the queue is stale from now on
    s.queued = false;
    if (NavAgent* a = s.agent.get()) a->rt_.queued = false;
}

void NavigationSystem::dropCorridor(Slot& s) {
    s.hasCorridor = false;
    s.followedAt = glm::vec3(1e30f);
    if (NavAgent* a = s.agent.get()) {
        a->rt_.hasPath = false;
        a->rt_.cornerCount = 0;
    }
}

void NavigationSystem::enqueue(Slot& s) {
    if (s.queued) return;  // a waiting request keeps its place; it reads the newest end
    s.queued = true;
    s.agent->rt_.queued = true;
    queue_.push_back({uint32_t(&s - slots_.data()), s.serial});
}

NavigationSystem::Slot* NavigationSystem::waiting(const Ticket& t) {
    if (t.slot >= slots_.size()) return nullptr;
    Slot& s = slots_[t.slot];
    return s.used && s.agent && s.queued && s.serial == t.serial ? &s : nullptr;
}

bool NavigationSystem::locate(const glm::vec3& p, uint32_t& ref, float* at) const {
    ref = 0;
    return dtStatusSucceed(query_->findNearestPoly(&p.x, &locateExtent_.x, filter_.get(), &ref, at)) && ref;
}

// A new destination: off the surface means no path; on a polygon the corridor already
// crosses, the corridor is cut there; otherwise a search is queued.
void NavigationSystem::request(Slot& s) {
    NavAgent& a = *s.agent;
    a.rt_.requested = false;
    s.wantsPath = true;
    const glm::vec3 dest = a.destination_;
    s.endRef = 0;
    if (dtStatusFailed(query_->findNearestPoly(&dest.x, kDestinationExtent, filter_.get(), &s.endRef, s.endPos)) ||
        !s.endRef) {
        s.endRef = 0;
        dropQueued(s);
        dropCorridor(s);
        return;
    }
    if (s.hasCorridor) {
        const dtPolyRef* path = s.corridor->getPath();
        const int n = s.corridor->getPathCount();
        for (int i = 0; i < n; ++i)
            if (path[i] == s.endRef) {
                dtPolyRef cut[kMaxPath];
                std::copy(path, path + i + 1, cut);
                s.corridor->setCorridor(s.endPos, cut, i + 1);
                s.followedAt = glm::vec3(1e30f);
                dropQueued(s);
                ++stats_.completed;
                return;
            }
    } else {
        dtPolyRef start = 0;
        float at[3];
        const glm::vec3 p = a.transform().position();
        if (!locate(p, start, at)) return;  // off the surface: asks once it is back on
        if (start == s.endRef) {
            s.corridor->reset(start, at);
            s.corridor->setCorridor(s.endPos, &start, 1);
            s.hasCorridor = true;
            s.followedAt = glm::vec3(1e30f);
            dropQueued(s);
            ++stats_.completed;
            return;
        }
    }
    enqueue(s);
}

void NavigationSystem::serve() {
    int budget = budget_;
    while (budget > 0 && !queue_.empty()) {
        Slot* s = waiting(queue_.front());
        if (!s) {
            queue_.pop_front();
            searching_ = false;
            continue;
        }
        if (!searching_) {
            dtPolyRef start = 0;
            float at[3];
            if (s->hasCorridor) {
                start = s->corridor->getFirstPoly();
                dtVcopy(at, s->corridor->getPos());
            } else if (!locate(s->agent->transform().position(), start, at)) {
                dropQueued(*s);  // off the surface now: follow() asks again once it is back
                queue_.pop_front();
                continue;
            }
            searchStatus_ = search_->initSlicedFindPath(start, s->endRef, at, s->endPos, filter_.get());
            dtVcopy(searchFrom_, at);
            searchEnd_ = s->endRef;
            searching_ = true;
        }
        if (dtStatusInProgress(searchStatus_)) {
            int done = 0;
            searchStatus_ = search_->updateSlicedFindPath(budget, &done);
            budget -= done;
            stats_.iterations += done;
            if (dtStatusInProgress(searchStatus_)) {
                if (done == 0) break;  // no progress possible this frame
                continue;              // budget spent: resumes next frame
            }
        }
        dtPolyRef path[kMaxPath];
        int n = 0;
        if (dtStatusSucceed(searchStatus_)) searchStatus_ = search_->finalizeSlicedFindPath(path, &n, kMaxPath);
        queue_.pop_front();
        searching_ = false;
        s->queued = false;
        s->agent->rt_.queued = false;
        if (!dtStatusSucceed(searchStatus_) || n <= 0) {
            dropCorridor(*s);
            continue;
        }
        // A partial path ends as near the destination as its last polygon allows.
        float target[3];
        dtVcopy(target, s->endPos);
        if (path[n - 1] != s->endRef) query_->closestPointOnPoly(path[n - 1], s->endPos, target, nullptr);
        // From where the search began; follow() walks it on to where the object is now.
        s->corridor->reset(path[0], searchFrom_);
        s->corridor->setCorridor(target, path, n);
        s->hasCorridor = true;
        s->followedAt = glm::vec3(1e30f);
        ++stats_.completed;
        // The destination moved to another polygon while this search ran: the path still
        // serves meanwhile, and the newest destination waits its turn like any request.
        // (Starting over in place could hold the queue's front forever.)
        if (searchEnd_ != s->endRef) enqueue(*s);
    }
}

// Brings the corridor to where the object is now and finds the next corners.
void NavigationSystem::follow(Slot& s) {
    NavAgent& a = *s.agent;
    const glm::vec3 p = a.transform().position();
    if (!s.hasCorridor) {
        a.rt_.hasPath = false;
        a.rt_.cornerCount = 0;
        if (s.wantsPath && s.endRef && !s.queued) {
            dtPolyRef start = 0;
            float at[3];
            if (locate(p, start, at)) enqueue(s);
        }
        return;
    }
    if (p == s.followedAt) return;  // not moved: the corners stand
    s.corridor->movePosition(&p.x, query_.get(), filter_.get());
    if (horizontalDistance2(s.corridor->getPos(), p) > locateExtent_.x * locateExtent_.x) {
        // The object left the corridor (pushed off the surface, or moved through a wall):
        // the path no longer starts where it is.
        dropCorridor(s);
        if (s.wantsPath && s.endRef && !s.queued) {
            dtPolyRef start = 0;
            float at[3];
            if (locate(p, start, at)) enqueue(s);
        }
        return;
    }
    float verts[NavAgent::Runtime::kCorners * 3];
    unsigned char flags[NavAgent::Runtime::kCorners];
    dtPolyRef polys[NavAgent::Runtime::kCorners];
    const int n = s.corridor->findCorners(verts, flags, polys, NavAgent::Runtime::kCorners, query_.get(), filter_.get());
    a.rt_.cornerCount = n;
    for (int i = 0; i < n; ++i) a.rt_.corners[size_t(i)] = {verts[3 * i], verts[3 * i + 1], verts[3 * i + 2]};
    a.rt_.lastIsEnd = n > 0 && (flags[n - 1] & DT_STRAIGHTPATH_END);
    if (n == 0) {  // standing on the end already
        a.rt_.cornerCount = 1;
        dtVcopy(&a.rt_.corners[0].x, s.corridor->getTarget());
        a.rt_.lastIsEnd = true;
    }
    a.rt_.hasPath = true;
    s.followedAt = p;
}

void NavigationSystem::update(World& world) {
    stats_ = {};
    for (Slot& s : slots_) {
        if (!s.used) continue;
        NavAgent* a = s.agent.get();
        if (!a) {  // gone without saying so: the slot is free again
            release(s);
            continue;
        }
        if (a->destroyed()) {  // goes at the end of this frame: no more paths for it
            detach(*a);
            continue;
        }
        if (!a->rt_.requested) continue;
        if (mesh_) request(s);
        else {
            a->rt_.requested = false;  // no surface: no path; asks again when one is built
            s.wantsPath = true;
        }
    }
    if (!mesh_) return;
    serve();
    for (Slot& s : slots_)
        if (s.used && s.agent) follow(s);
    stats_.waiting = 0;
    for (const Ticket& t : queue_)
        if (waiting(t)) ++stats_.waiting;
}

} // namespace engine
