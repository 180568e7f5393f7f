#pragma once
// What a collider is made of. A collider attached to a body sits at `position`/`rotation`
// relative to the body; a collider without a body is placed there in the world.
#include <cstdint>
#include <vector>

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

#include "engine/physics/ColliderShape.h"

namespace engine {

class Mesh;

struct ColliderDesc {
    ColliderShape shape = ColliderShape::Box;
    glm::vec3 halfExtents{0.5f};   // box
    float radius = 0.5f;           // sphere, capsule
    float height = 2.0f;           // capsule: total height along local Y, caps included
    std::vector<glm::vec3> vertices;   // triangle mesh
    std::vector<uint32_t> indices;     // triangle mesh, three per triangle

    glm::vec3 position{0.0f};
    glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
    int layer = 0;                 // 0..31
    bool trigger = false;          // reports overlaps, takes part in no contact
    uint64_t userId = 0;

    static ColliderDesc box(const glm::vec3& halfExtents);
    static ColliderDesc sphere(float radius);
    static ColliderDesc capsule(float radius, float height);
    static ColliderDesc mesh(std::vector<glm::vec3> vertices, std::vector<uint32_t> indices);
    // All sub-meshes of `mesh` as one triangle list.
    static ColliderDesc mesh(const Mesh& mesh);

    ColliderDesc& at(const glm::vec3& p) { position = p; return *this; }
    ColliderDesc& rotated(const glm::quat& q) { rotation = q; return *this; }
    ColliderDesc& onLayer(int l) { layer = l; return *this; }
    ColliderDesc& asTrigger(bool t = true) { trigger = t; return *this; }
    ColliderDesc& withUserId(uint64_t id) { userId = id; return *this; }
};

} // namespace engine
