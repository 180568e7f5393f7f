#pragma once
// Small scenes for the renderer's tests: a camera at (0, 0, -5) looking along +Z, boxes.
#include <memory>
#include <string>

#include <glm/geometric.hpp>

#include "engine/render/Camera.h"
#include "engine/render/DirectionalLight.h"
#include "engine/render/MeshHolder.h"
#include "engine/render/MeshRenderer.h"
#include "engine/runtime/SceneObject.h"
#include "engine/runtime/World.h"

namespace rendertest {

// An axis-aligned box around `center`, four corners a face so each face is one plane.
inline engine::MeshPtr makeBox(glm::vec3 size = glm::vec3(2.0f), glm::vec3 center = glm::vec3(0.0f)) {
    auto mesh = std::make_shared<engine::Mesh>();
    mesh->name = "Box";
    const glm::vec3 h = size * 0.5f;
    std::vector<uint32_t> indices;
    for (int axis = 0; axis < 3; ++axis)
        for (float sign : {-1.0f, 1.0f}) {
            const int u = (axis + 1) % 3, v = (axis + 2) % 3;
            const auto base = static_cast<uint32_t>(mesh->vertices.size());
            for (int corner = 0; corner < 4; ++corner) {
                glm::vec3 p{0.0f};
                p[axis] = sign * h[axis];
                p[u] = (corner & 1 ? 1.0f : -1.0f) * h[u];
                p[v] = (corner & 2 ? 1.0f : -1.0f) * h[v];
                mesh->vertices.push_back(center + p);
                mesh->uv.emplace_back(corner & 1 ? 1.0f : 0.0f, corner & 2 ? 1.0f : 0.0f);
            }
            // Wound so that each face's normal (cross of its edges) points out of the box.
            if (sign > 0.0f)
                for (uint32_t i : {0u, 1u, 3u, 0u, 3u, 2u}) indices.push_back(base + i);
            else
                for (uint32_t i : {0u, 3u, 1u, 0u, 2u, 3u}) indices.push_back(base + i);
        }
    mesh->subMeshes.push_back(indices);
    mesh->recalculateNormals();
    mesh->recalculateBounds();
    return mesh;
}

inline engine::MaterialPtr makeMaterial(glm::vec4 color, bool transparent = false) {
    auto material = std::make_shared<engine::Material>();
    material->color = color;
    material->transparent = transparent;
    return material;
}

inline engine::MeshRenderer* addMeshObject(engine::World& world, const std::string& name, engine::MeshPtr mesh,
                                           engine::MaterialPtr material, glm::vec3 position = glm::vec3(0.0f)) {
    engine::SceneObject* object = world.createObject(name);
    object->transform().setPosition(position);
    object->addComponent<engine::MeshHolder>()->setMesh(std::move(mesh));
    auto* renderer = object->addComponent<engine::MeshRenderer>();
    renderer->setMaterial(std::move(material));
    return renderer;
}

// Camera at (0, 0, -5) looking at the origin, blue clear colour; a sun from above behind
// the camera's left shoulder that lights the box's camera-facing side.
inline engine::Camera* addCameraAndSun(engine::World& world, bool shadows = true) {
    engine::SceneObject* cameraObject = world.createObject("Camera");
    cameraObject->setTag("MainCamera");
    cameraObject->transform().setPosition({0.0f, 0.0f, -5.0f});
    auto* camera = cameraObject->addComponent<engine::Camera>();
    camera->fieldOfView = 60.0f;
    camera->backgroundColor = {0.0f, 0.0f, 1.0f, 1.0f};

    engine::SceneObject* sun = world.createObject("Sun");
    sun->transform().setRotation(engine::lookRotation(glm::normalize(glm::vec3(0.3f, -0.6f, 0.75f))));
    auto* light = sun->addComponent<engine::DirectionalLight>();
    light->shadows = shadows;
    return camera;
}

}  // namespace rendertest
