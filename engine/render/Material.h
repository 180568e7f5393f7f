#pragma once
// Shared surface settings: whoever holds the same Material sees the same change.
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <glm/vec4.hpp>

#include "engine/render/RenderTexture.h"

namespace engine {

struct Texture {
    std::string name;
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgba;  // width * height * 4 bytes, may be empty for a named procedural texture
};
using TexturePtr = std::shared_ptr<Texture>;

struct Material {
    std::string name;
    glm::vec4 color{1.0f};
    TexturePtr mainTexture;
    bool transparent = false;
    bool unlit = false;
    // A sea surface: the texture's colour is its tint by depth and its alpha the distance
    // to the shore, 1 at `waterReach` world units; the shader moves waves and foam over it.
    bool water = false;
    float waterReach = 20.0f;
    // Off-screen pictures by the name the shader knows them ("_Cube": a reflection cube).
    std::vector<std::pair<std::string, RenderTexturePtr>> renderTextures;

    void setTexture(const std::string& slot, RenderTexturePtr texture) {
        for (auto& [name, t] : renderTextures)
            if (name == slot) {
                t = std::move(texture);
                return;
            }
        renderTextures.emplace_back(slot, std::move(texture));
    }
    RenderTexturePtr getTexture(const std::string& slot) const {
        for (const auto& [name, t] : renderTextures)
            if (name == slot) return t;
        return nullptr;
    }
};
using MaterialPtr = std::shared_ptr<Material>;

} // namespace engine
