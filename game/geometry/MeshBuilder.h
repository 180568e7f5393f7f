#pragma once
// Builds a territory's visible slab and its flat trigger surface from boundary points, and
// bare point clouds for particle bursts.
//
// Points are world positions. They are brought into the builder's frame by subtracting its
// world position only: the builder's object is expected to be neither rotated nor scaled.
#include <span>
#include <string>

#include <glm/vec3.hpp>

#include "engine/mesh/Mesh.h"
#include "engine/mesh/Triangulator.h"
#include "engine/physics/MeshCollider.h"
#include "engine/render/MeshHolder.h"
#include "engine/runtime/Component.h"
#include "engine/runtime/Transform.h"

namespace game {

class MeshBuilder : public engine::Component {
    ENGINE_COMPONENT(MeshBuilder)
public:
    engine::Ref<engine::MeshHolder> meshFilter;      // receives the slab
    engine::Ref<engine::MeshCollider> meshCollider;  // receives the trigger surface
    std::string meshName = "Mesh";
    float depth = 0.0f;         // 0..10: the slab's bottom lies at world height -depth
    float expandFactor = 0.0f;  // 0..1: bottom ring pushed out by depth * expandFactor
    bool autoBuild = false;     // build the slab from the filter's mesh when created

    // The level's outline mesh until the first FillSurface, then the last trigger surface.
    const engine::MeshPtr& mesh() const { return _mesh; }
    // World height of the builder; the slab's top lies here.
    float depthOffset() const;

    // The slab from the filter's current mesh (its vertices read in the builder's frame).
    void BuildSurface();
    // The slab: top at depthOffset, sloping sides, bottom at -depth. Given to meshFilter
    // when there is one; runs even while the builder is disabled.
    //
    // Vertices: four rings of n (top face, top of sides, bottom of sides, bottom face).
    // Sub-mesh 0 holds top, bottom and side triangles; sub-mesh 1 the sides again. UVs
    // are world x, z so textures line up across neighbouring territories. Where the outline
    // crosses itself, the points the triangulator adds follow the four rings: first on the
    // top face, then the same points on the bottom face.
    engine::MeshPtr ExtrudeSurface(std::span<const glm::vec3> pts);
    // The trigger surface: the points raised by 0.01, triangulated; becomes mesh() and is
    // given to meshCollider. Does nothing while the builder is disabled.
    void FillSurface(std::span<const glm::vec3> points);
    // ExtrudeSurface then FillSurface, triangulating the outline once.
    void BuildSurfaces(std::span<const glm::vec3> points);
    // Takes the meshes away from both holders.
    void Clear();

    // The points in `frame`'s local frame (full inverse transform), no triangles.
    // `width` has no effect.
    static engine::MeshPtr MeshFromPoints(std::span<const glm::vec3> points,
                                          const engine::Transform& frame, float width = 0.0f);

protected:
    void onCreate() override;

private:
    engine::MeshPtr extrude(std::span<const glm::vec3> pts, const engine::Triangulator::Result& tri);
    void fill(std::span<const glm::vec3> points, const engine::Triangulator::Result& tri);

    engine::MeshPtr _mesh;
};

} // namespace game
