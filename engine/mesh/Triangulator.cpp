#include "engine/mesh/Triangulator.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <string>

#include <GL/glu.h>

#include "engine/runtime/Log.h"

namespace engine {

namespace {

// What the callbacks write to. Vertex data pointers carry index + 1, so that no valid
// vertex is a null pointer (combine passes nulls for unused slots).
struct TessState {
    std::vector<glm::vec2>* vertices = nullptr;
    std::vector<uint32_t> indices;
    bool failed = false;
    GLenum error = 0;
};

void* encode(uint32_t index) { return reinterpret_cast<void*>(static_cast<uintptr_t>(index) + 1); }
uint32_t decode(void* data) { return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(data) - 1); }

void GLAPIENTRY onBegin(GLenum, void*) {}
void GLAPIENTRY onEnd(void*) {}
// Having an edge-flag callback makes the tessellator give separate triangles, never fans or strips.
void GLAPIENTRY onEdgeFlag(GLboolean, void*) {}

void GLAPIENTRY onVertex(void* vertexData, void* polygonData) {
    static_cast<TessState*>(polygonData)->indices.push_back(decode(vertexData));
}

void GLAPIENTRY onCombine(GLdouble coords[3], void* vertexData[4], GLfloat[4], void** outData,
                          void* polygonData) {
    auto& state = *static_cast<TessState*>(polygonData);
    auto& vertices = *state.vertices;
    const glm::vec2 p(static_cast<float>(coords[0]), static_cast<float>(coords[2]));
    // Repeated points are merged through here too; reuse the outline's vertex then.
    for (int i = 0; i < 4; ++i) {
        if (!vertexData[i]) continue;
        const uint32_t index = decode(vertexData[i]);
        if (vertices[index] == p) {
            *outData = vertexData[i];
            return;
        }
    }
    vertices.push_back(p);
    *outData = encode(static_cast<uint32_t>(vertices.size() - 1));
}

void GLAPIENTRY onError(GLenum error, void* polygonData) {
    auto& state = *static_cast<TessState*>(polygonData);
    state.failed = true;
    state.error = error;
}

// Twice the signed area seen from +Y, in double so slivers keep their sign.
double upArea(const glm::vec2& a, const glm::vec2& b, const glm::vec2& c) {
    const double ux = double(b.x) - a.x, uz = double(b.y) - a.y;
    const double vx = double(c.x) - a.x, vz = double(c.y) - a.y;
    return uz * vx - ux * vz;  // cross(u, v).y for u = (ux, 0, uz), v = (vx, 0, vz)
}

} // namespace

Triangulator::Result Triangulator::triangulate(std::span<const glm::vec2> outline) {
    Result result;
    result.vertices.assign(outline.begin(), outline.end());
    if (outline.size() < 3) return result;
    for (const auto& p : outline)
        if (!std::isfinite(p.x) || !std::isfinite(p.y)) {
            Log::warning("[Triangulator] outline has a non-finite point");
            return result;
        }

    GLUtesselator* tess = gluNewTess();
    if (!tess) {
        Log::error("[Triangulator] no tessellator");
        return result;
    }
    TessState state;
    state.vertices = &result.vertices;
    using Callback = _GLUfuncptr;
    gluTessCallback(tess, GLU_TESS_BEGIN_DATA, reinterpret_cast<Callback>(&onBegin));
    gluTessCallback(tess, GLU_TESS_END_DATA, reinterpret_cast<Callback>(&onEnd));
    gluTessCallback(tess, GLU_TESS_EDGE_FLAG_DATA, reinterpret_cast<Callback>(&onEdgeFlag));
    gluTessCallback(tess, GLU_TESS_VERTEX_DATA, reinterpret_cast<Callback>(&onVertex));
    gluTessCallback(tess, GLU_TESS_COMBINE_DATA, reinterpret_cast<Callback>(&onCombine));
    gluTessCallback(tess, GLU_TESS_ERROR_DATA, reinterpret_cast<Callback>(&onError));
    gluTessProperty(tess, GLU_TESS_WINDING_RULE, GLU_TESS_WINDING_NONZERO);
    gluTessProperty(tess, GLU_TESS_BOUNDARY_ONLY, GL_FALSE);
    // A fixed normal fixes the output winding: counter-clockwise seen from +Y.
    gluTessNormal(tess, 0.0, 1.0, 0.0);

    // The tessellator may keep pointers to the coordinates until the polygon ends.
    std::vector<std::array<GLdouble, 3>> coords(outline.size());
    gluTessBeginPolygon(tess, &state);
    gluTessBeginContour(tess);
    for (size_t i = 0; i < outline.size(); ++i) {
        coords[i] = {outline[i].x, 0.0, outline[i].y};
        gluTessVertex(tess, coords[i].data(), encode(static_cast<uint32_t>(i)));
    }
    gluTessEndContour(tess);
    gluTessEndPolygon(tess);
    gluDeleteTess(tess);

    if (state.failed) {
        Log::warning(std::string("[Triangulator] ") +
                     reinterpret_cast<const char*>(gluErrorString(state.error)));
        return result;
    }
    // Rounding an added crossing point to float can flatten or turn over a sliver; such a
    // triangle covers (next to) nothing, so it is dropped rather than drawn facing down.
    const size_t whole = state.indices.size() / 3 * 3;
    result.indices.reserve(whole);
    for (size_t i = 0; i < whole; i += 3) {
        const uint32_t a = state.indices[i], b = state.indices[i + 1], c = state.indices[i + 2];
        if (upArea(result.vertices[a], result.vertices[b], result.vertices[c]) > 0.0)
            result.indices.insert(result.indices.end(), {a, b, c});
    }
    return result;
}

} // namespace engine
