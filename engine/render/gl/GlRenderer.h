#pragma once
// Draws a world through its main camera with OpenGL 3.3: flat-shaded low-poly surfaces lit
// by the main directional light and a sky/ground ambient, a shadow map from that light,
// instanced draws of identical (mesh, sub-mesh, material) items, then transparent items back
// to front. Reads render data only; the one thing it writes back is MeshRenderer::isVisible.
//
// Lives inside one GL context (the Window's): create, use and destroy it with that context
// current, and destroy it before the window.
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include <glm/mat4x4.hpp>

#include "engine/render/Material.h"
#include "engine/render/RenderCollector.h"
#include "engine/render/RenderFrame.h"
#include "engine/render/gl/GlMeshCache.h"
#include "engine/render/gl/GlProgram.h"
#include "engine/render/gl/RenderStats.h"

namespace engine {

class World;
class GlCanvasPass;
class CanvasView;
class Camera;

class GlRenderer {
public:
    // Null with `error` set when the shaders or the shadow target cannot be built.
    static std::unique_ptr<GlRenderer> create(std::string& error);
    ~GlRenderer();
    GlRenderer(const GlRenderer&) = delete;
    GlRenderer& operator=(const GlRenderer&) = delete;

    // One picture of `world` into the framebuffer bound now (width x height pixels), its
    // canvases drawn over it.
    void render(World& world, int width, int height);
    // The same from an already gathered frame.
    void render(const RenderFrame& frame, int width, int height);

    const RenderStats& stats() const { return stats_; }
    // Where renderer kinds plug in their draw item providers.
    RenderCollector& collector() { return collector_; }
    // The light-space matrix of the last shadow pass (for tests and debug views).
    const glm::mat4& shadowMatrix() const { return shadowMatrix_; }

    // Shadow map edge in texels; takes effect on the next frame.
    int shadowMapSize = 2048;

private:
    GlRenderer() = default;
    bool init(std::string& error);
    bool ensureShadowTarget();
    void shadowPass(const RenderFrame& frame);
    void cameraPass(const RenderFrame& frame);
    // The world's interface over the picture (GlCanvasPass, made on first use).
    void canvasPass(World& world, int width, int height);
    // A stage drawn by its own camera into an interface view's rectangle, over the interface.
    void viewPass(World& world, const CanvasView& view, const Camera* worldCamera, int width, int height);
    // Sorts `order` (indices into items) so equal (mesh, sub-mesh, material) are adjacent,
    // fills instances_ and uploads them; returns the runs as (first index in order, count).
    void buildBatches(const std::vector<DrawItem>& items, std::vector<uint32_t>& order, bool byMaterial,
                      std::vector<std::pair<uint32_t, uint32_t>>& runs);
    // Draws `count` instances starting at instance `firstInstance` of the uploaded buffer.
    int64_t drawInstances(const DrawItem& item, uint32_t firstInstance, uint32_t count);
    void bindMaterial(const Material& material);
    unsigned textureFor(const Material& material);

    RenderCollector collector_;
    std::unique_ptr<GlCanvasPass> canvas_;
    bool canvasFailed_ = false;
    RenderFrame frame_;
    RenderFrame stageFrame_;
    RenderStats stats_;
    GlMeshCache meshes_;
    GlProgram litProgram_, depthProgram_;
    unsigned instanceBuffer_ = 0;
    std::vector<glm::mat4> instances_;
    std::vector<uint32_t> order_;
    std::vector<std::pair<uint32_t, uint32_t>> runs_;

    unsigned shadowFramebuffer_ = 0, shadowTexture_ = 0;
    int shadowTextureSize_ = 0;
    bool shadowsDrawn_ = false;
    glm::mat4 shadowMatrix_{1.0f};

    struct GpuTexture {
        unsigned id = 0;
        std::weak_ptr<Texture> texture;
    };
    std::unordered_map<const Texture*, GpuTexture> textures_;
    unsigned whiteTexture_ = 0;
    Material defaultMaterial_;
    uint64_t frameNumber_ = 0;

    struct Uniforms {
        int viewProjection = -1, lightMatrix = -1, color = -1, texture = -1, shadowMap = -1;
        int lightDirection = -1, lightColor = -1, sky = -1, ground = -1, cameraPosition = -1;
        int shadowStrength = -1, shadowTexel = -1, shadows = -1, unlit = -1, water = -1, waterReach = -1, time = -1;
    } lit_;
    int depthLightMatrix_ = -1;
};

} // namespace engine
