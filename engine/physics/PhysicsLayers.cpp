/*
 * Stores the layer names and one 32-bit row per layer, where bit b of row a says that layers a and
 * b meet. Writes go to both rows, which keeps the matrix symmetric. Setters log and ignore a layer
 * out of range, while lookups answer with an empty name, false or 0.
 */
#include "engine/physics/PhysicsLayers.h"

#include "engine/assets/ProjectSettings.h"
#include "engine/runtime/Log.h"

namespace engine {

PhysicsLayers::PhysicsLayers() {
    matrix_.fill(~0u);
    names_[0] = "Default";
    names_[2] = "Ignore Raycast";
}

PhysicsLayers PhysicsLayers::from(const ProjectSettings& project) {
    static_assert(ProjectSettings::kLayerCount == kCount);
    PhysicsLayers layers;
    for (int a = 0; a < kCount; ++a) {
        layers.setLayerName(a, project.layerNames[size_t(a)]);
        // Starting at b = a covers the diagonal and visits a pair once, as setLayersCollide writes
        // both halves.
        for (int b = a; b < kCount; ++b) layers.setLayersCollide(a, b, project.layersCollide(a, b));
    }
    return layers;
}

void PhysicsLayers::setLayerName(int layer, std::string name) {
    if (!validLayer(layer)) {
        Log::warning("[Physics] layer out of range: " + std::to_string(layer));
        return;
    }
    names_[layer] = std::move(name);
}

const std::string& PhysicsLayers::layerName(int layer) const {
    static const std::string none;
    return validLayer(layer) ? names_[layer] : none;
}

int PhysicsLayers::layerIndex(std::string_view name) const {
    // Unnamed layers hold an empty name, which an empty search would otherwise match.
    if (name.empty()) return -1;
    for (int i = 0; i < kCount; ++i)
        if (names_[i] == name) return i;
    return -1;
}

uint32_t PhysicsLayers::layerMask(std::initializer_list<std::string_view> names) const {
    uint32_t mask = 0;
    for (std::string_view n : names) {
        const int i = layerIndex(n);
        // With the default names, "Default" and "Ignore Raycast" give bits 0 and 2, a mask of 5.
        if (i >= 0) mask |= 1u << i;
    }
    return mask;
}

void PhysicsLayers::setLayersCollide(int a, int b, bool collide) {
    if (!validLayer(a) || !validLayer(b)) {
        Log::warning("[Physics] layer out of range: " + std::to_string(validLayer(a) ? b : a));
        return;
    }
    if (collide) {
        matrix_[a] |= 1u << b;
        matrix_[b] |= 1u << a;
    } else {
        matrix_[a] &= ~(1u << b);
        matrix_[b] &= ~(1u << a);
    }
}

bool PhysicsLayers::layersCollide(int a, int b) const {
    return validLayer(a) && validLayer(b) && (matrix_[a] >> b & 1u);
}

uint32_t PhysicsLayers::collisionMask(int layer) const {
    return validLayer(layer) ? matrix_[layer] : 0u;
}

} // namespace engine
