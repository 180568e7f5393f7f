#pragma once
// A picture drawn off screen: a flat target or a cube of six faces (reflections). Plain data:
// cameras ask for faces to be drawn into it; the GL back end draws what was asked and clears
// the request.
#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

namespace engine {

struct RenderTexture {
    enum class Dimension : uint8_t { Flat, Cube };
    // Cube faces in the usual order: bit i is face i of +X, -X, +Y, -Y, +Z, -Z.
    static constexpr int kFaceCount = 6;
    static constexpr int kAllFaces = (1 << kFaceCount) - 1;

    std::string name;
    int width = 0;   // pixels per face
    int height = 0;
    int depthBits = 0;  // depth buffer: 0 (none), 16 or 24
    Dimension dimension = Dimension::Flat;

    // The faces asked for and not drawn yet, and the viewpoint of the latest request.
    int pendingFaces = 0;
    glm::vec3 capturePosition{0.0f};
    float captureNear = 0.3f;
    float captureFar = 1000.0f;
    glm::vec4 captureClearColor{0.0f, 0.0f, 0.0f, 1.0f};
    // How often each face was asked for, for tests and render statistics.
    std::array<uint32_t, kFaceCount> faceRequests{};
};
using RenderTexturePtr = std::shared_ptr<RenderTexture>;

} // namespace engine
