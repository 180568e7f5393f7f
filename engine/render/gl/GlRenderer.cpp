/*
 * Draws a world in three layers: the 3D scene, the canvases over it, then the stages of canvas
 * views over those. render(frame) runs an optional shadow pass into a depth texture, then the
 * camera pass that samples it, and last drops unused GPU copies. Both passes pick item indices
 * into order_, put the model matrices into one shared instance buffer and draw through
 * drawInstances(). order_, runs_ and instances_ are scratch storage that each pass overwrites, so
 * a pass must finish drawing before the next one fills them.
 */
#include "engine/render/gl/GlRenderer.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "engine/render/gl/GlApi.h"
#include <glm/geometric.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include "engine/canvas/Canvas.h"
#include "engine/canvas/CanvasView.h"
#include "engine/render/Camera.h"
#include "engine/render/gl/GlCanvasPass.h"
#include "engine/runtime/Log.h"
#include "engine/runtime/World.h"

namespace engine {

namespace {

// Meshes not drawn for this many frames leave the GPU even if they still exist.
constexpr uint64_t MaxIdleFrames = 600;

// Locations 0, 1 and 3 must agree with the slots in GlMeshCache; the matrix takes 3 to 6. vShadow
// is the position in the light's clip space, which the fragment shader divides by w and moves to
// the 0 to 1 range.
constexpr const char* LitVertex = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec2 aUv;
layout(location = 3) in mat4 aModel;
uniform mat4 uViewProjection;
uniform mat4 uLightMatrix;
out vec3 vWorld;
out vec2 vUv;
out vec4 vShadow;
void main() {
    vec4 world = aModel * vec4(aPosition, 1.0);
    vWorld = world.xyz;
    vUv = aUv;
    vShadow = uLightMatrix * world;
    gl_Position = uViewProjection * world;
}
)";

// Face normals from screen-space derivatives of the world position: every triangle is one
// flat colour whatever normals the mesh carries (the low-poly look), and no vertex needs
// duplicating for it.
constexpr const char* LitFragment = R"(
in vec3 vWorld;
in vec2 vUv;
in vec4 vShadow;
uniform vec4 uColor;
uniform sampler2D uTexture;
uniform sampler2DShadow uShadowMap;
uniform vec3 uLightDirection;
uniform vec3 uLightColor;
uniform vec3 uSky;
uniform vec3 uGround;
uniform vec3 uCameraPosition;
uniform float uShadowStrength;
uniform vec2 uShadowTexel;
uniform int uShadows;
uniform int uUnlit;
uniform int uWater;
uniform float uWaterReach;
uniform float uTime;
out vec4 fragColor;

float sunVisibility(float facing) {
    vec3 p = vShadow.xyz / vShadow.w * 0.5 + 0.5;
    if (p.x <= 0.0 || p.x >= 1.0 || p.y <= 0.0 || p.y >= 1.0 || p.z >= 1.0) return 1.0;
    p.z -= mix(0.0015, 0.0004, facing);
    // Four bilinear comparisons: a cheap 3x3-like soft edge.
    float lit = texture(uShadowMap, vec3(p.xy + vec2(-0.5, -0.5) * uShadowTexel, p.z));
    lit += texture(uShadowMap, vec3(p.xy + vec2(0.5, -0.5) * uShadowTexel, p.z));
    lit += texture(uShadowMap, vec3(p.xy + vec2(-0.5, 0.5) * uShadowTexel, p.z));
    lit += texture(uShadowMap, vec3(p.xy + vec2(0.5, 0.5) * uShadowTexel, p.z));
    return lit * 0.25;
}

// The sea: `tint` by depth, `shore` the square root of the shore distance over the reach.
// Slow crossing swells shade it, glints ride their crests, and foam rims the shore with a
// ripple running in towards it.
vec3 water(vec3 tint, float shore) {
    float d = shore * shore * uWaterReach;
    vec2 p = vWorld.xz;
    float t = uTime;
    float w = sin(dot(p, vec2(0.35, 0.12)) + t * 0.9) + sin(dot(p, vec2(-0.16, 0.31)) + t * 0.7) +
              0.5 * sin(dot(p, vec2(0.61, -0.47)) + t * 1.6);
    // Calm far off: many swells seen at once read as clouds.
    w *= mix(1.0, 0.35, smoothstep(25.0, 80.0, length(uCameraPosition - vWorld)));
    vec3 c = tint * (1.0 + 0.03 * w) + vec3(0.035) * smoothstep(1.8, 2.4, w);
    float rim = 1.0 - smoothstep(0.2, 0.7, d);
    float run = sin(d * 2.2 + t * 1.5 + 0.6 * sin(p.x * 0.27 + p.y * 0.21));
    float ripple = smoothstep(0.75, 1.0, run) * (1.0 - smoothstep(0.8, 3.0, d));
    return mix(c, vec3(0.93, 0.97, 1.0), clamp(max(rim, ripple * 0.55), 0.0, 1.0));
}

void main() {
    vec4 base = uColor * texture(uTexture, vUv);
    if (uWater == 1) {
        // Lit by its own tint: the deep water meets the clear colour at the horizon unseamed;
        // shadows still fall on it.
        float sun = uShadows == 1 ? sunVisibility(1.0) : 1.0;
        fragColor = vec4(water(base.rgb, base.a) * mix(1.0, sun, uShadowStrength * 0.35), 1.0);
        return;
    }
    if (uUnlit == 1) {
        fragColor = base;
        return;
    }
    vec3 n = normalize(cross(dFdx(vWorld), dFdy(vWorld)));
    if (dot(n, uCameraPosition - vWorld) < 0.0) n = -n;
    vec3 ambient = mix(uGround, uSky, n.y * 0.5 + 0.5);
    float facing = max(dot(n, -uLightDirection), 0.0);
    float sun = uShadows == 1 && facing > 0.0 ? sunVisibility(facing) : 1.0;
    vec3 light = ambient + uLightColor * facing * mix(1.0, sun, uShadowStrength);
    fragColor = vec4(base.rgb * light, base.a);
}
)";

// Transforms positions exactly as the lit shader computes vShadow, so that stored and compared
// depths agree.
constexpr const char* DepthVertex = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 3) in mat4 aModel;
uniform mat4 uLightMatrix;
void main() {
    gl_Position = uLightMatrix * (aModel * vec4(aPosition, 1.0));
}
)";

// The colour goes nowhere, as the shadow framebuffer has no draw buffer; only the depth is kept.
constexpr const char* DepthFragment = R"(
out vec4 fragColor;
void main() { fragColor = vec4(1.0); }
)";

// An item without a material counts as opaque and is drawn with the default one.
bool isTransparent(const DrawItem& item) { return item.material && item.material->transparent; }

// The light's view-projection for a shadow map that covers the camera's view out to the
// shadow distance and every caster between that region and the sun.
glm::mat4 fitShadowMatrix(const RenderFrame& frame, const std::vector<DrawItem>& items, int mapSize) {
    const RenderView& view = frame.view;
    // Stops the slice at the shadow distance, but keeps it at least 0.01 deep, since equal near
    // and far planes would make the projection impossible to invert.
    const float farClip = std::max(view.nearClip + 0.01f, std::min(view.farClip, frame.light.shadowDistance));
    const glm::mat4 slice = glm::perspective(glm::radians(view.fieldOfView), view.aspect, view.nearClip, farClip);
    const glm::mat4 toWorld = glm::inverse(slice * view.view);
    std::array<glm::vec3, 8> corners;
    glm::vec3 center{0.0f};
    for (int i = 0; i < 8; ++i) {
        // The three low bits of i choose the corner: i = 5 (binary 101) gives x = 1, y = -1, z =
        // 1. Unprojecting leaves a w other than 1, so each point is divided by it.
        glm::vec4 p = toWorld * glm::vec4(i & 1 ? 1.0f : -1.0f, i & 2 ? 1.0f : -1.0f, i & 4 ? 1.0f : -1.0f, 1.0f);
        corners[size_t(i)] = glm::vec3(p) / p.w;
        center += corners[size_t(i)] / 8.0f;
    }
    // A sphere around the slice keeps the map's size fixed while the camera turns (no
    // swimming shadow edges from a box that breathes).
    float radius = 0.0f;
    for (const auto& c : corners) radius = std::max(radius, glm::length(c - center));
    // Rounds up to sixteenths so that float noise in the corners does not change the scale from
    // frame to frame: 10.01 becomes 161 / 16 = 10.0625.
    radius = std::ceil(radius * 16.0f) / 16.0f;

    const glm::vec3 dir = frame.light.direction;
    // lookAt breaks down when the up vector is parallel to the view direction, so a nearly
    // vertical light uses Z instead of Y.
    const glm::vec3 up = std::abs(dir.y) > 0.99f ? glm::vec3(0.0f, 0.0f, 1.0f) : glm::vec3(0.0f, 1.0f, 0.0f);
    // The eye sits on the sphere's surface towards the sun, so the sphere spans depths 0 to 2 *
    // radius in this view.
    const glm::mat4 lightView = glm::lookAt(center - dir * radius, center, up);

    // Depth: from the nearest caster towards the sun to the far side of the sphere.
    float nearDepth = 0.0f, farDepth = 2.0f * radius;
    for (const DrawItem& item : items) {
        if (!item.castShadows || isTransparent(item)) continue;
        const Bounds b = Frustum::transformBounds(item.worldBounds, lightView);
        // The light's rays run along z in this view, so a caster wholly beside the square cannot
        // shade anything within it. Depth is not tested, because a caster behind the eye still
        // counts.
        if (b.max.x < -radius || b.min.x > radius || b.max.y < -radius || b.min.y > radius) continue;
        // The view looks down -z, so the depth of the nearest point is -max.z. A caster reaching z
        // = 5, behind the eye, pulls nearDepth to -5.
        nearDepth = std::min(nearDepth, -b.max.z);
    }
    glm::mat4 matrix = glm::ortho(-radius, radius, -radius, radius, nearDepth - 0.5f, farDepth + 0.5f) * lightView;

    // Move the map by whole texels only, so still objects keep still shadow edges.
    const float half = float(mapSize) * 0.5f;
    const glm::vec4 origin = matrix * glm::vec4(0.0f, 0.0f, 0.0f, 1.0f);
    // Clip space is 2 wide for mapSize texels, hence the half. On a 2048 map an origin at x =
    // 0.3004 lies at texel 307.61, and the shift of 0.39 / 1024 brings it to 308.
    const glm::vec2 texel = glm::vec2(origin) * half;
    const glm::vec2 offset = (glm::round(texel) - texel) / half;
    matrix = glm::translate(glm::mat4(1.0f), glm::vec3(offset, 0.0f)) * matrix;
    return matrix;
}

}  // namespace

std::unique_ptr<GlRenderer> GlRenderer::create(std::string& error) {
    std::unique_ptr<GlRenderer> renderer(new GlRenderer());
    if (!renderer->init(error)) return nullptr;
    return renderer;
}

bool GlRenderer::init(std::string& error) {
    if (!litProgram_.build(LitVertex, LitFragment, error)) return false;
    if (!depthProgram_.build(DepthVertex, DepthFragment, error)) return false;
    const GlProgram& p = litProgram_;
    // Filled by position, so this list must keep the order of the struct's fields. A uniform the
    // compiler dropped gives -1, which glUniform calls ignore.
    lit_ = {p.uniform("uViewProjection"), p.uniform("uLightMatrix"), p.uniform("uColor"),
            p.uniform("uTexture"), p.uniform("uShadowMap"), p.uniform("uLightDirection"),
            p.uniform("uLightColor"), p.uniform("uSky"), p.uniform("uGround"),
            p.uniform("uCameraPosition"), p.uniform("uShadowStrength"), p.uniform("uShadowTexel"),
            p.uniform("uShadows"), p.uniform("uUnlit"), p.uniform("uWater"),
            p.uniform("uWaterReach"), p.uniform("uTime")};
    depthLightMatrix_ = depthProgram_.uniform("uLightMatrix");

    glGenBuffers(1, &instanceBuffer_);
    // One white pixel stands in for materials without a usable texture: multiplying by it leaves
    // the colour unchanged.
    const uint8_t white[4] = {255, 255, 255, 255};
    glGenTextures(1, &whiteTexture_);
    glBindTexture(GL_TEXTURE_2D, whiteTexture_);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);
    // The default minifying filter expects mipmaps, and without them the texture would be
    // incomplete, so a filter without mipmaps is set.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glBindTexture(GL_TEXTURE_2D, 0);
    defaultMaterial_.name = "Default";
    if (!ensureShadowTarget()) {
        error = "shadow map framebuffer incomplete";
        return false;
    }
    return true;
}

// The GL context must stay current until the members are destroyed too, because the two programs
// delete themselves after this body has run.
GlRenderer::~GlRenderer() {
    canvas_.reset();
    meshes_.clear();
    for (auto& [key, texture] : textures_) glDeleteTextures(1, &texture.id);
    if (whiteTexture_) glDeleteTextures(1, &whiteTexture_);
    if (shadowTexture_) glDeleteTextures(1, &shadowTexture_);
    if (shadowFramebuffer_) glDeleteFramebuffers(1, &shadowFramebuffer_);
    if (instanceBuffer_) glDeleteBuffers(1, &instanceBuffer_);
}

// Creates the depth texture and its framebuffer on the first call, and gives the texture new
// storage when the clamped shadowMapSize changes. A setting of 32 yields a 64 x 64 map. The
// texture and framebuffer names are reused.
bool GlRenderer::ensureShadowTarget() {
    const int size = std::clamp(shadowMapSize, 64, 8192);
    if (shadowTexture_ && shadowTextureSize_ == size) return true;
    if (!shadowFramebuffer_) glGenFramebuffers(1, &shadowFramebuffer_);
    if (!shadowTexture_) glGenTextures(1, &shadowTexture_);
    glBindTexture(GL_TEXTURE_2D, shadowTexture_);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, size, size, 0, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    // Compare mode makes a sampler2DShadow lookup return the result of the depth test instead of
    // the depth. Together with linear filtering, each lookup can blend neighbouring comparisons.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
    glBindTexture(GL_TEXTURE_2D, 0);

    // The caller's draw framebuffer is put back below, so creating or resizing the map does not
    // redirect later drawing.
    GLint previous = 0;
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &previous);
    glBindFramebuffer(GL_FRAMEBUFFER, shadowFramebuffer_);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, shadowTexture_, 0);
    // Depth only: GLES 3 wants the draw buffers named, even as none.
    const GLenum none = GL_NONE;
    glDrawBuffers(1, &none);
    glReadBuffer(GL_NONE);
    const bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    glBindFramebuffer(GL_FRAMEBUFFER, GLuint(previous));
    shadowTextureSize_ = size;
    return complete;
}

// The order is the layering: canvases cover the 3D picture, and view stages cover the canvases.
// The collector also receives the stage objects of the shown views. Sizes are raised to at least 1
// to keep the aspect ratio free of a division by zero.
void GlRenderer::render(World& world, int width, int height) {
    const std::vector<CanvasView*> views = CanvasView::shown(world);
    std::vector<const SceneObject*> stages;
    for (const CanvasView* v : views) stages.push_back(v->stage.get());
    collector_.collect(world, float(std::max(width, 1)) / float(std::max(height, 1)), frame_, stages);
    render(frame_, width, height);
    canvasPass(world, width, height);
    const Camera* worldCamera = Camera::main(world);
    for (const CanvasView* v : views) viewPass(world, *v, worldCamera, width, height);
}

// Draws one view's stage into its rectangle on the screen, with the view's own camera. Runs after
// render(frame), whose statistics and frame number it goes on using.
void GlRenderer::viewPass(World& world, const CanvasView& view, const Camera* worldCamera, int width, int height) {
    glm::vec2 min, max;
    if (!view.placement({float(width), float(height)}, worldCamera, min, max)) return;
    // Grows the rectangle to whole pixels and cuts it to the screen: 10.4 to 50.2 becomes 10 to
    // 51. The placement is used without a flip, as GL viewports count y from the bottom too.
    const int x0 = std::clamp(int(std::floor(min.x)), 0, width), y0 = std::clamp(int(std::floor(min.y)), 0, height);
    const int x1 = std::clamp(int(std::ceil(max.x)), 0, width), y1 = std::clamp(int(std::ceil(max.y)), 0, height);
    if (x1 - x0 < 1 || y1 - y0 < 1) return;
    collector_.collectStage(world, *view.stage, *view.camera, float(x1 - x0) / float(y1 - y0), stageFrame_);
    // Over the interface: only depth is cleared, so the panel behind the models shows.
    glViewport(x0, y0, x1 - x0, y1 - y0);
    // glClear ignores the viewport but obeys the scissor; without it the depth of the whole screen
    // would be wiped.
    glEnable(GL_SCISSOR_TEST);
    glScissor(x0, y0, x1 - x0, y1 - y0);
    glDisable(GL_CULL_FACE);
    glDisable(GL_BLEND);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glDepthMask(GL_TRUE);
    glClear(GL_DEPTH_BUFFER_BIT);
    // The shadow map was fitted to the main camera and holds the main scene's casters, so the
    // stage is drawn without it. The flag is put back afterwards.
    const bool shadows = shadowsDrawn_;
    shadowsDrawn_ = false;
    cameraPass(stageFrame_);
    shadowsDrawn_ = shadows;
    glDisable(GL_SCISSOR_TEST);
    glViewport(0, 0, width, height);
    glBindVertexArray(0);
    glUseProgram(0);
}

void GlRenderer::canvasPass(World& world, int width, int height) {
    // The fonts are baked on first use: a world without an interface never pays for them.
    if (!canvas_ && !world.findComponent<Canvas>()) return;
    // A failed creation is remembered, so it is neither retried nor logged again on later frames.
    if (!canvas_ && !canvasFailed_) {
        std::string error;
        canvas_ = GlCanvasPass::create(error);
        canvasFailed_ = !canvas_;
        if (canvasFailed_) Log::warning("no interface drawn: " + error);
    }
    if (canvas_) canvas_->draw(world, width, height);
}

// Draws one collected frame into the framebuffer bound by the caller. Without a camera it only
// clears to black. Statistics start afresh here, so stage views drawn later add to the same
// counters.
void GlRenderer::render(const RenderFrame& frame, int width, int height) {
    stats_ = RenderStats{};
    ++frameNumber_;
    const uint64_t uploadsBefore = meshes_.uploads();
    stats_.items = int(frame.items.size());
    for (const DrawItem& item : frame.items) stats_.visibleItems += item.visible ? 1 : 0;

    // Read before the shadow pass, which leaves its own framebuffer bound.
    GLint target = 0;
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &target);
    glDisable(GL_CULL_FACE);  // meshes come from many hands; both sides of a face are drawn
    glDisable(GL_BLEND);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    // Depth clears obey the write mask, so it must be on before either pass clears.
    glDepthMask(GL_TRUE);

    shadowsDrawn_ = false;
    // A black light adds nothing to the picture, so its shadow map would be wasted work.
    if (frame.hasCamera && frame.light.shadows && glm::length(frame.light.color) > 0.0f) shadowPass(frame);

    glBindFramebuffer(GL_FRAMEBUFFER, GLuint(target));
    glViewport(0, 0, width, height);
    const glm::vec4 clear = frame.hasCamera ? frame.view.clearColor : glm::vec4(0.0f, 0.0f, 0.0f, 1.0f);
    glClearColor(clear.r, clear.g, clear.b, clear.a);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    if (frame.hasCamera) cameraPass(frame);

    glBindVertexArray(0);
    glUseProgram(0);
    meshes_.collect(frameNumber_, MaxIdleFrames);
    // Textures go only when their owner is gone; unlike meshes they have no idle limit.
    for (auto it = textures_.begin(); it != textures_.end();) {
        if (it->second.texture.expired()) {
            glDeleteTextures(1, &it->second.id);
            it = textures_.erase(it);
        } else {
            ++it;
        }
    }
    stats_.meshUploads = int(meshes_.uploads() - uploadsBefore);
    stats_.cachedMeshes = int(meshes_.size());
}

// Sorts `order` in place so that equal keys lie side by side, then records each run as (start,
// count) and uploads the matrices in that same order. Keys A, B, A sort to A, A, B and give the
// runs (0, 2) and (2, 1). A start therefore indexes both `order` and the instance buffer. The
// shadow pass leaves the material out of the key, which merges more items into one draw.
void GlRenderer::buildBatches(const std::vector<DrawItem>& items, std::vector<uint32_t>& order, bool byMaterial,
                              std::vector<std::pair<uint32_t, uint32_t>>& runs) {
    auto key = [&](uint32_t i) {
        const DrawItem& d = items[i];
        return std::make_tuple(d.mesh.get(), d.subMesh, byMaterial ? d.material.get() : nullptr);
    };
    std::sort(order.begin(), order.end(), [&](uint32_t a, uint32_t b) { return key(a) < key(b); });
    runs.clear();
    instances_.clear();
    for (uint32_t i = 0; i < order.size(); ++i) {
        if (i == 0 || key(order[i]) != key(order[i - 1])) runs.emplace_back(i, 0);
        ++runs.back().second;
        instances_.push_back(items[order[i]].model);
    }
    glBindBuffer(GL_ARRAY_BUFFER, instanceBuffer_);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(instances_.size() * sizeof(glm::mat4)), instances_.data(), GL_STREAM_DRAW);
}

// Expects the matrices to be in the instance buffer already. Returns the number of triangles, or
// -1 when the sub-mesh is out of range or empty, so callers can leave it out of their counts. A
// range of 36 indices drawn 10 times returns 120.
int64_t GlRenderer::drawInstances(const DrawItem& item, uint32_t firstInstance, uint32_t count) {
    const GlMeshCache::Entry& mesh = meshes_.get(item.mesh, frameNumber_, instanceBuffer_);
    if (size_t(item.subMesh) >= mesh.subMeshes.size()) return -1;
    const GlMeshCache::Range range = mesh.subMeshes[size_t(item.subMesh)];
    if (range.count == 0) return -1;
    glBindVertexArray(mesh.vertexArray);
    // Fetching the mesh may have uploaded it, which ends with no array buffer bound. The pointers
    // below record whichever buffer is bound now, so it is bound again. Instance 2, column 1
    // starts at byte 2 * 64 + 16 = 144.
    glBindBuffer(GL_ARRAY_BUFFER, instanceBuffer_);
    // GL 3.3 and GLES 3 have no base instance: point the matrix slots at this run instead.
    for (unsigned c = 0; c < 4; ++c)
        glVertexAttribPointer(GlMeshCache::ModelSlot + c, 4, GL_FLOAT, GL_FALSE, sizeof(glm::mat4),
                              reinterpret_cast<const void*>(size_t(firstInstance) * sizeof(glm::mat4) + sizeof(glm::vec4) * c));
    glDrawElementsInstanced(GL_TRIANGLES, GLsizei(range.count), GL_UNSIGNED_INT,
                            reinterpret_cast<const void*>(size_t(range.first) * sizeof(uint32_t)), GLsizei(count));
    return int64_t(range.count / 3) * count;
}

// Renders the opaque casters' depth as seen from the light and leaves shadowMatrix_ for the camera
// pass. The target must be ensured first, because the fit snaps to texels of shadowTextureSize_.
void GlRenderer::shadowPass(const RenderFrame& frame) {
    if (!ensureShadowTarget()) return;
    order_.clear();
    for (uint32_t i = 0; i < frame.items.size(); ++i)
        if (frame.items[i].castShadows && !isTransparent(frame.items[i])) order_.push_back(i);
    shadowMatrix_ = fitShadowMatrix(frame, frame.items, shadowTextureSize_);
    // Casters outside the light's box cannot darken anything we see.
    const Frustum lightBox(shadowMatrix_);
    std::erase_if(order_, [&](uint32_t i) { return !lightBox.intersects(frame.items[i].worldBounds); });

    glBindFramebuffer(GL_FRAMEBUFFER, shadowFramebuffer_);
    glViewport(0, 0, shadowTextureSize_, shadowTextureSize_);
    glClear(GL_DEPTH_BUFFER_BIT);
    // Set even if no caster remains: the cleared map holds the farthest depth, so each comparison
    // comes out lit.
    shadowsDrawn_ = true;
    if (order_.empty()) return;

    buildBatches(frame.items, order_, false, runs_);
    depthProgram_.use();
    glUniformMatrix4fv(depthLightMatrix_, 1, GL_FALSE, glm::value_ptr(shadowMatrix_));
    // Pushes the stored depths slightly away from the light, scaled by slope, so that surfaces do
    // not shade themselves. The lit shader takes off a further small bias when it compares.
    glEnable(GL_POLYGON_OFFSET_FILL);
    glPolygonOffset(1.5f, 2.0f);
    for (const auto& [start, count] : runs_) {
        const int64_t triangles = drawInstances(frame.items[order_[start]], start, count);
        if (triangles < 0) continue;
        ++stats_.shadowDrawCalls;
        stats_.shadowTriangles += triangles;
    }
    glDisable(GL_POLYGON_OFFSET_FILL);
}

// Returns the GL texture for a material, uploading on first use. A missing texture, a size of zero
// or a pixel array that is not width * height * 4 bytes gives the white one, so GL never reads
// past the array; a 2 x 2 texture needs 16 bytes.
unsigned GlRenderer::textureFor(const Material& material) {
    const TexturePtr& texture = material.mainTexture;
    if (!texture || texture->width <= 0 || texture->height <= 0 ||
        texture->rgba.size() != size_t(texture->width) * size_t(texture->height) * 4u)
        return whiteTexture_;
    auto [it, added] = textures_.try_emplace(texture.get());
    GpuTexture& gpu = it->second;
    // A matching address is not enough, since a new texture can be allocated where an old one
    // died. The weak pointer tells them apart; on a mismatch the GL name is kept and its image
    // replaced.
    if (!added && gpu.texture.lock() == texture) return gpu.id;
    if (!gpu.id) glGenTextures(1, &gpu.id);
    gpu.texture = texture;
    glBindTexture(GL_TEXTURE_2D, gpu.id);
    // Rows are tightly packed, so the unpack alignment is set to match.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, texture->width, texture->height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                 texture->rgba.data());
    glGenerateMipmap(GL_TEXTURE_2D);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    return gpu.id;
}

// The shader tests water before unlit, so a material with both flags draws as water. For water the
// alpha of colour times texture carries the shore distance, not opacity.
void GlRenderer::bindMaterial(const Material& material) {
    glUniform4fv(lit_.color, 1, glm::value_ptr(material.color));
    glUniform1i(lit_.unlit, material.unlit ? 1 : 0);
    glUniform1i(lit_.water, material.water ? 1 : 0);
    glUniform1f(lit_.waterReach, material.waterReach);
    // cameraPass() leaves unit 1 active with the shadow map bound. Without the switch to unit 0,
    // the material's texture would replace it.
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, textureFor(material));
}

// Shades the frame's visible items into the current framebuffer and viewport, the opaque ones
// first so that transparent ones can blend over them. Serves the main picture and the stage views
// alike; shadowsDrawn_ decides whether the map is sampled.
void GlRenderer::cameraPass(const RenderFrame& frame) {
    const RenderView& view = frame.view;
    const RenderFrame::Light& light = frame.light;
    litProgram_.use();
    glUniformMatrix4fv(lit_.viewProjection, 1, GL_FALSE, glm::value_ptr(view.viewProjection));
    glUniformMatrix4fv(lit_.lightMatrix, 1, GL_FALSE, glm::value_ptr(shadowMatrix_));
    glUniform3fv(lit_.lightDirection, 1, glm::value_ptr(light.direction));
    glUniform3fv(lit_.lightColor, 1, glm::value_ptr(light.color));
    glUniform3fv(lit_.sky, 1, glm::value_ptr(light.skyAmbient));
    glUniform3fv(lit_.ground, 1, glm::value_ptr(light.groundAmbient));
    glUniform3fv(lit_.cameraPosition, 1, glm::value_ptr(view.position));
    glUniform1f(lit_.shadowStrength, std::clamp(light.shadowStrength, 0.0f, 1.0f));
    glUniform2f(lit_.shadowTexel, 1.0f / float(shadowTextureSize_), 1.0f / float(shadowTextureSize_));
    glUniform1i(lit_.shadows, shadowsDrawn_ ? 1 : 0);
    glUniform1f(lit_.time, frame.time);
    // The two samplers differ in type and GL does not allow them to share a unit in a draw, so
    // they get separate ones even when shadows are off.
    glUniform1i(lit_.texture, 0);
    glUniform1i(lit_.shadowMap, 1);
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, shadowTexture_);

    // Opaque, instanced per (mesh, sub-mesh, material).
    order_.clear();
    for (uint32_t i = 0; i < frame.items.size(); ++i)
        if (frame.items[i].visible && !isTransparent(frame.items[i])) order_.push_back(i);
    buildBatches(frame.items, order_, true, runs_);
    for (const auto& [start, count] : runs_) {
        const DrawItem& item = frame.items[order_[start]];
        bindMaterial(item.material ? *item.material : defaultMaterial_);
        const int64_t triangles = drawInstances(item, start, count);
        if (triangles < 0) continue;
        ++stats_.drawCalls;
        stats_.triangles += triangles;
        if (count > 1) ++stats_.instancedBatches;
    }

    // Transparent, one by one from far to near, blending over what is behind.
    order_.clear();
    for (uint32_t i = 0; i < frame.items.size(); ++i)
        if (frame.items[i].visible && isTransparent(frame.items[i])) order_.push_back(i);
    if (order_.empty()) return;
    // Distance along the view direction, measured at the centre of the bounds: an item at 20 is
    // drawn before one at 5. Equal depths keep their order in the frame.
    auto depth = [&](uint32_t i) { return glm::dot(frame.items[i].worldBounds.center() - view.position, view.forward); };
    std::stable_sort(order_.begin(), order_.end(), [&](uint32_t a, uint32_t b) { return depth(a) > depth(b); });
    // buildBatches() would sort by mesh and lose the depth order, so the matrices are uploaded
    // directly. Instance n then belongs to order_[n].
    instances_.clear();
    for (uint32_t i : order_) instances_.push_back(frame.items[i].model);
    glBindBuffer(GL_ARRAY_BUFFER, instanceBuffer_);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(instances_.size() * sizeof(glm::mat4)), instances_.data(), GL_STREAM_DRAW);
    glEnable(GL_BLEND);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    // Transparent items are still tested against the opaque depth but do not write their own, so
    // they cannot hide one another.
    glDepthMask(GL_FALSE);
    // Only the faces turned to the camera, or a closed glass body shows twice. Front faces
    // are those whose normal, cross(b - a, c - a), points to the viewer; the mirror in the
    // view matrix (the picture's right is +X) makes them clockwise on screen.
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    glFrontFace(GL_CW);
    for (uint32_t n = 0; n < order_.size(); ++n) {
        const DrawItem& item = frame.items[order_[n]];
        // Safe to dereference, since isTransparent() is true only for items that have a material.
        bindMaterial(*item.material);
        const int64_t triangles = drawInstances(item, n, 1);
        if (triangles < 0) continue;
        ++stats_.drawCalls;
        stats_.triangles += triangles;
    }
    glDisable(GL_CULL_FACE);
    // Writes go back on, or the next depth clear would have no effect.
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
}

} // namespace engine
