/*
 * Builds collider descriptions, each factory setting the shape tag and just the fields that shape
 * uses, and leaving the rest at their defaults.
 */
#include "engine/physics/ColliderDesc.h"

#include "engine/mesh/Mesh.h"

namespace engine {

ColliderDesc ColliderDesc::box(const glm::vec3& halfExtents) {
    ColliderDesc d;
    d.shape = ColliderShape::Box;
    d.halfExtents = halfExtents;
    return d;
}

ColliderDesc ColliderDesc::sphere(float radius) {
    ColliderDesc d;
    d.shape = ColliderShape::Sphere;
    d.radius = radius;
    return d;
}

ColliderDesc ColliderDesc::capsule(float radius, float height) {
    ColliderDesc d;
    d.shape = ColliderShape::Capsule;
    d.radius = radius;
    d.height = height;
    return d;
}

// Taken by value and moved, so a caller passing temporaries avoids copying the arrays.
ColliderDesc ColliderDesc::mesh(std::vector<glm::vec3> vertices, std::vector<uint32_t> indices) {
    ColliderDesc d;
    d.shape = ColliderShape::TriangleMesh;
    d.vertices = std::move(vertices);
    d.indices = std::move(indices);
    return d;
}

// Copies the vertices, so the description does not depend on m afterwards.
ColliderDesc ColliderDesc::mesh(const Mesh& m) {
    return mesh(m.vertices, m.allIndices());
}

} // namespace engine
