#pragma once
// Draws the world's canvases over the 3D picture with Dear ImGui draw lists (shapes and text,
// anti-aliased; no widgets, no ImGui input): the canvases fill an engine::CanvasDrawList,
// which is replayed into ImGui's background list and drawn with a small shader of our own.
// Screen-space canvases in sorting order; world-space ones (health bars) first, below them.
//
// Lives inside one GL context; owns its own ImGui context, so it never disturbs another.
#include <memory>
#include <string>

struct ImGuiContext;
struct ImFont;

namespace engine {

class World;
class CanvasDrawList;

class GlCanvasPass {
public:
    // Null with `error` set when the shader or the font texture cannot be made.
    static std::unique_ptr<GlCanvasPass> create(std::string& error);
    ~GlCanvasPass();
    GlCanvasPass(const GlCanvasPass&) = delete;
    GlCanvasPass& operator=(const GlCanvasPass&) = delete;

    // Into the framebuffer bound now, width x height pixels.
    void draw(World& world, int width, int height);
    void draw(const CanvasDrawList& list, int width, int height);

private:
    GlCanvasPass() = default;
    bool init(std::string& error);

    ImGuiContext* context_ = nullptr;
    ImFont* regular_ = nullptr;
    ImFont* bold_ = nullptr;
    unsigned program_ = 0, vao_ = 0, vbo_ = 0, ebo_ = 0, fontTexture_ = 0;
    int projection_ = -1, texture_ = -1;
};

} // namespace engine
