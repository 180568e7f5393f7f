#pragma once
// The invisible wall around a territory: a band from world height -10 to 10 along the
// (grown) boundary, for the wall's collision-mesh holder.
#include <span>

#include <glm/vec3.hpp>

#include "engine/mesh/Mesh.h"
#include "engine/physics/MeshCollider.h"
#include "engine/runtime/Component.h"

namespace game {

class WallBuilder : public engine::Component {
    ENGINE_COMPONENT(WallBuilder)
public:
    engine::Ref<engine::MeshCollider> walls;  // receives the wall mesh

    void Build(std::span<const glm::vec3> points);
    // Top ring (indices 0..n-1) at height 10, bottom ring (n..2n-1) at -10, two triangles
    // per boundary edge. Points are world positions, shifted by -(this object's position).
    engine::MeshPtr MakeWalls(std::span<const glm::vec3> points) const;
};

} // namespace game
