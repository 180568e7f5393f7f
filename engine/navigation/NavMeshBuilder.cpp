/*
 * Runs Recast's steps in sequence, each on the output of earlier ones: filtered triangles become a
 * voxel height field, then open floor spans, regions, contours, polygons and a detail mesh, which
 * Detour packs into one block of tile data. Units change on the way: settings arrive in world
 * units, most of Recast's limits are in cells, and Detour takes the agent's size in world units
 * again. A step that reports failure ends the build with an error text and no data, and the Owned
 * wrappers free the intermediate results on that return.
 */
#include "engine/navigation/NavMeshBuilder.h"

#include <DetourAlloc.h>
#include <DetourNavMesh.h>
#include <DetourNavMeshBuilder.h>
#include <Recast.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <vector>

#include <glm/common.hpp>
#include <glm/geometric.hpp>
#include <glm/trigonometric.hpp>

namespace engine {
namespace {

// Keeps Recast's first error line, so a failed build can say which step failed.
class BuildContext : public rcContext {
public:
    // Logging must be on, or rcContext never calls doLog.
    BuildContext() : rcContext(true) {}
    std::string firstError;

protected:
    void doLog(const rcLogCategory category, const char* msg, const int len) override {
        // A negative length would turn into a huge size_t, so it counts as 0.
        if (category == RC_LOG_ERROR && firstError.empty()) firstError.assign(msg, size_t(std::max(len, 0)));
    }
};

// Frees a Recast object through its matching free function on every return from build(). Copying
// is deleted because two owners would free the same pointer twice. The pointer may be null after a
// failed allocation, so p is tested before the object is used.
template <class T, void (*Free)(T*)> struct Owned {
    T* p;
    explicit Owned(T* t) : p(t) {}
    ~Owned() { Free(p); }
    Owned(const Owned&) = delete;
    Owned& operator=(const Owned&) = delete;
    T* operator->() const { return p; }
    T& operator*() const { return *p; }
};

bool finite(const glm::vec3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

NavMeshBuilder::Result failed(std::string why) {
    NavMeshBuilder::Result r;
    r.error = std::move(why);
    return r;
}

} // namespace

NavMeshBuilder::Result NavMeshBuilder::build(const NavGeometry& g, const Settings& s) {
    // Written as a negated comparison so that NaN is refused too; `<= 0` would let it through.
    if (!(s.cellSize > 0.0f) || !(s.cellHeight > 0.0f))
        return failed("cell size and cell height must be above 0");
    if (!(s.agentHeight > 0.0f) || s.agentRadius < 0.0f || s.agentMaxClimb < 0.0f)
        return failed("agent height must be above 0, radius and climb not below 0");

    // Usable triangles only: indices inside the vertex list, finite corners, not degenerate.
    std::vector<int> tris;
    // One entry per kept triangle, in the same order as tris; Recast reads the two side by side.
    std::vector<unsigned char> areas;
    tris.reserve(g.triangles.size());
    areas.reserve(g.triangleCount());
    // Compared with the y of a triangle's unit normal: a limit of 45 degrees gives 0.707, so flat
    // ground (1.0) passes and a 60 degree slope (0.5) does not.
    const float walkableY = std::cos(glm::radians(std::clamp(s.agentMaxSlope, 0.0f, 90.0f)));
    // The box starts inside out and grows by walkable corners only, while yLo and yHi take in the
    // blocking triangles as well.
    glm::vec3 lo(std::numeric_limits<float>::max()), hi(-std::numeric_limits<float>::max());
    float yLo = lo.y, yHi = hi.y;
    for (size_t t = 0; t < g.triangleCount(); ++t) {
        const uint32_t a = g.triangles[3 * t], b = g.triangles[3 * t + 1], c = g.triangles[3 * t + 2];
        if (a >= g.vertices.size() || b >= g.vertices.size() || c >= g.vertices.size()) continue;
        const glm::vec3 &va = g.vertices[a], &vb = g.vertices[b], &vc = g.vertices[c];
        if (!finite(va) || !finite(vb) || !finite(vc)) continue;
        const glm::vec3 n = glm::cross(vb - va, vc - va);  // Recast's winding: up-facing is +Y
        const float len = glm::length(n);
        // A triangle without area has no normal, and len is the divisor in the slope test.
        if (!(len > 1e-12f)) continue;
        const bool walkable = !(t < g.blocking.size() && g.blocking[t]) && n.y / len > walkableY;
        tris.insert(tris.end(), {int(a), int(b), int(c)});
        areas.push_back(walkable ? RC_WALKABLE_AREA : RC_NULL_AREA);
        for (const glm::vec3* v : {&va, &vb, &vc}) {
            yLo = std::min(yLo, v->y);
            yHi = std::max(yHi, v->y);
            if (walkable) {
                lo = glm::min(lo, *v);
                hi = glm::max(hi, *v);
            }
        }
    }
    // Still inside out means that no triangle was walkable.
    if (lo.x > hi.x) return failed("no walkable geometry (no up-facing triangle within the slope limit)");

    rcConfig cfg{};
    cfg.cs = s.cellSize;
    cfg.ch = s.cellHeight;
    cfg.walkableSlopeAngle = std::clamp(s.agentMaxSlope, 0.0f, 90.0f);
    // Height and radius round up and climb rounds down, so the agent is never credited with room
    // or reach it lacks. With cells 0.2 wide and 0.1 high, height 1.05 becomes 11 cells, climb
    // 0.25 becomes 2 and radius 0.5 becomes 3. Recast needs a height of at least 3 cells.
    cfg.walkableHeight = std::max(3, int(std::ceil(s.agentHeight / cfg.ch)));
    cfg.walkableClimb = int(std::floor(s.agentMaxClimb / cfg.ch));
    cfg.walkableRadius = int(std::ceil(s.agentRadius / cfg.cs));
    cfg.maxEdgeLen = 0;  // long edges: fewer, larger polygons mean fewer search steps per path
    cfg.maxSimplificationError = 1.3f;
    // Both areas are in cells, so their world size follows the cell size: at 0.2, 64 cells are
    // 2.56 square units. Smaller isolated regions are dropped, and regions under 400 cells are
    // merged into neighbours where possible.
    cfg.minRegionArea = 8 * 8;
    cfg.mergeRegionArea = 20 * 20;
    cfg.maxVertsPerPoly = DT_VERTS_PER_POLYGON;
    cfg.detailSampleDist = cfg.cs * 6.0f;
    cfg.detailSampleMaxError = cfg.ch;
    // The walkable part decides the grid; blockers beyond it are clipped away by Recast.
    const float margin = s.agentRadius + 2.0f * cfg.cs;
    cfg.bmin[0] = lo.x - margin;
    cfg.bmin[1] = yLo - cfg.ch;
    cfg.bmin[2] = lo.z - margin;
    cfg.bmax[0] = hi.x + margin;
    // Leaves an agent's height above the highest walkable corner even where no obstacle reaches
    // that far.
    cfg.bmax[1] = std::max(yHi, hi.y + s.agentHeight) + cfg.ch;
    cfg.bmax[2] = hi.z + margin;
    // Counted in double and checked before rcCalcGridSize converts to int, so an enormous extent
    // is refused instead of overflowing. At cell size 0.2, 2048 cells span about 409 units,
    // margins included.
    const double cellsX = std::ceil((double(cfg.bmax[0]) - cfg.bmin[0]) / cfg.cs);
    const double cellsZ = std::ceil((double(cfg.bmax[2]) - cfg.bmin[2]) / cfg.cs);
    if (cellsX > kMaxCellsPerSide || cellsZ > kMaxCellsPerSide) {
        char msg[200];
        std::snprintf(msg, sizeof msg,
                      "walkable area too large: %.0f x %.0f units is %.0f x %.0f cells at cell size %g (at most %d a side)",
                      double(hi.x - lo.x), double(hi.z - lo.z), cellsX, cellsZ, double(cfg.cs), kMaxCellsPerSide);
        return failed(msg);
    }
    rcCalcGridSize(cfg.bmin, cfg.bmax, cfg.cs, &cfg.width, &cfg.height);

    BuildContext ctx;
    auto stepFailed = [&ctx](const char* step) {
        return failed(std::string(step) + " failed" + (ctx.firstError.empty() ? "" : ": " + ctx.firstError));
    };

    Owned<rcHeightfield, rcFreeHeightField> solid(rcAllocHeightfield());
    if (!solid.p || !rcCreateHeightfield(&ctx, *solid, cfg.width, cfg.height, cfg.bmin, cfg.bmax, cfg.cs, cfg.ch))
        return stepFailed("creating the height field");
    std::vector<float> verts(g.vertices.size() * 3);
    // Non-finite vertices become zeros rather than being removed, which would shift the indices in
    // tris. No kept triangle refers to them.
    for (size_t i = 0; i < g.vertices.size(); ++i)
        for (int k = 0; k < 3; ++k) verts[3 * i + k] = finite(g.vertices[i]) ? g.vertices[i][k] : 0.0f;
    if (!rcRasterizeTriangles(&ctx, verts.data(), int(g.vertices.size()), tris.data(), areas.data(),
                              int(areas.size()), *solid, cfg.walkableClimb))
        return stepFailed("rasterizing");
    // This filter makes low obstacles on walkable floor walkable, so it runs first: after the
    // ledge filter it would undo some of that filter's work.
    rcFilterLowHangingWalkableObstacles(&ctx, cfg.walkableClimb, *solid);
    rcFilterLedgeSpans(&ctx, cfg.walkableHeight, cfg.walkableClimb, *solid);
    rcFilterWalkableLowHeightSpans(&ctx, cfg.walkableHeight, *solid);

    Owned<rcCompactHeightfield, rcFreeCompactHeightfield> chf(rcAllocCompactHeightfield());
    if (!chf.p || !rcBuildCompactHeightfield(&ctx, cfg.walkableHeight, cfg.walkableClimb, *solid, *chf))
        return stepFailed("compacting the height field");
    // Solids before erosion, so the floor keeps the agent's radius away from them too.
    for (const NavGeometry::Solid& solidVolume : g.solids) {
        if (solidVolume.outline.size() < 3) continue;
        std::vector<float> outline;
        // The middle coordinate is a filler, as the height range is passed separately below.
        for (const glm::vec2& p : solidVolume.outline) outline.insert(outline.end(), {p.x, 0.0f, p.y});
        // The range starts one climb below the base, so floor slightly under a solid goes too:
        // with its base at 1.0 and climb 0.3, floor from 0.7 up is removed.
        rcMarkConvexPolyArea(&ctx, outline.data(), int(solidVolume.outline.size()),
                             solidVolume.minY - s.agentMaxClimb, solidVolume.maxY, RC_NULL_AREA, *chf);
    }
    if (cfg.walkableRadius > 0 && !rcErodeWalkableArea(&ctx, cfg.walkableRadius, *chf))
        return stepFailed("eroding by the agent radius");
    // rcBuildRegions grows its regions from this distance field, so it has to exist first.
    if (!rcBuildDistanceField(&ctx, *chf)) return stepFailed("building the distance field");
    // The border size is 0 because the whole surface is a single tile.
    if (!rcBuildRegions(&ctx, *chf, 0, cfg.minRegionArea, cfg.mergeRegionArea)) return stepFailed("building regions");

    Owned<rcContourSet, rcFreeContourSet> contours(rcAllocContourSet());
    if (!contours.p || !rcBuildContours(&ctx, *chf, cfg.maxSimplificationError, cfg.maxEdgeLen, *contours))
        return stepFailed("building contours");
    Owned<rcPolyMesh, rcFreePolyMesh> mesh(rcAllocPolyMesh());
    if (!mesh.p || !rcBuildPolyMesh(&ctx, *contours, cfg.maxVertsPerPoly, *mesh)) return stepFailed("building polygons");
    Owned<rcPolyMeshDetail, rcFreePolyMeshDetail> detail(rcAllocPolyMeshDetail());
    if (!detail.p || !rcBuildPolyMeshDetail(&ctx, *mesh, *chf, cfg.detailSampleDist, cfg.detailSampleMaxError, *detail))
        return stepFailed("building the detail mesh");
    // An empty mesh is no error to the steps above, so it is caught here, where the cause can be
    // named.
    if (mesh->npolys == 0) return failed("no walkable area left after eroding by the agent radius");
    // Polygons store vertex indices in 16 bits, with 0xffff marking an unused corner.
    if (mesh->nverts >= 0xffff) return failed("too many vertices for one navigation tile");

    for (int i = 0; i < mesh->npolys; ++i) {
        // Detour's default filter passes over polygons without a matching flag. The flag is
        // derived from the area, so it must be set before the area is reset to 0.
        mesh->flags[i] = mesh->areas[i] == RC_WALKABLE_AREA ? 1 : 0;
        mesh->areas[i] = 0;
    }
    // Zeroed, so the fields not set below, such as off-mesh connections, stay empty.
    dtNavMeshCreateParams params{};
    params.verts = mesh->verts;
    params.vertCount = mesh->nverts;
    params.polys = mesh->polys;
    params.polyAreas = mesh->areas;
    params.polyFlags = mesh->flags;
    params.polyCount = mesh->npolys;
    params.nvp = mesh->nvp;
    params.detailMeshes = detail->meshes;
    params.detailVerts = detail->verts;
    params.detailVertsCount = detail->nverts;
    params.detailTris = detail->tris;
    params.detailTriCount = detail->ntris;
    params.walkableHeight = s.agentHeight;
    params.walkableRadius = s.agentRadius;
    params.walkableClimb = s.agentMaxClimb;
    rcVcopy(params.bmin, mesh->bmin);
    rcVcopy(params.bmax, mesh->bmax);
    params.cs = cfg.cs;
    params.ch = cfg.ch;
    // The tree lets Detour find polygons near a point without testing each one in the tile.
    params.buildBvTree = true;

    unsigned char* data = nullptr;
    int size = 0;
    if (!dtCreateNavMeshData(&params, &data, &size)) return failed("creating the navigation data failed");
    Result r;
    // Detour allocated the block with its own allocator, so dtFree must release it.
    r.data = {data, dtFree};
    r.size = size;
    r.polygons = mesh->npolys;
    r.cellsX = cfg.width;
    r.cellsZ = cfg.height;
    r.agentRadius = s.agentRadius;
    r.agentHeight = s.agentHeight;
    r.cellSize = cfg.cs;
    return r;
}

} // namespace engine
