#pragma once
// Shared surface settings: whoever holds the same Material sees the same change.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <glm/vec4.hpp>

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
};
using MaterialPtr = std::shared_ptr<Material>;

} // namespace engine
