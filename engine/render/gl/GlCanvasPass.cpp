/*
 * Replays canvas shapes and text through a private ImGui context and submits the resulting
 * triangles with raw GL calls. create() runs init(), which bakes the fonts into one texture, then
 * builds the program and the vertex layout. draw(World&) sorts the canvases, lets them paint into
 * one list and hands it to draw(list), which flips y, has ImGui build the triangles, and uploads
 * and draws each ImGui list. Both init() and draw() swap the current ImGui context and put the
 * caller's back. Needs the owning GL context current from creation to destruction.
 */
#include "engine/render/gl/GlCanvasPass.h"

#include <algorithm>
#include <vector>

#include "engine/render/gl/GlApi.h"
#include <imgui.h>

#include "engine/canvas/Canvas.h"
#include "engine/canvas/CanvasDrawList.h"
#include "engine/canvas/FontMetrics.h"
#include "engine/render/Camera.h"
#include "engine/runtime/World.h"

namespace engine {

namespace {
// Glyphs are baked once at this height and scaled for every size; large enough that headers
// stay sharp.
constexpr float kBakeSize = 112.0f;

// The attribute locations 0, 1 and 2 must match the glVertexAttribPointer calls in init(), which
// lay out ImDrawVert.
const char* kVertex = R"(
layout(location = 0) in vec2 aPos;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
uniform mat4 uProjection;
out vec2 vUv;
out vec4 vColor;
void main() {
    vUv = aUv;
    vColor = aColor;
    gl_Position = uProjection * vec4(aPos, 0.0, 1.0);
}
)";
// One shader serves text and shapes: ImGui gives solid shapes the UV of a white atlas pixel, so
// the texture leaves their colour as it is.
const char* kFragment = R"(
in vec2 vUv;
in vec4 vColor;
uniform sampler2D uTexture;
out vec4 fragColor;
void main() { fragColor = vColor * texture(uTexture, vUv); }
)";

// GLSL ES has no default float precision in fragment shaders, so the fragment source would not
// compile there without the added line. Desktop and vertex sources need only the version line.
std::string versioned(const char* source, bool fragment) {
    return std::string(gl::versionLine()) + (fragment && !gl::isDesktop() ? "precision mediump float;\n" : "") + source;
}

// Returns 0 on failure, with the driver's log in `error` and the shader object already deleted. On
// success the caller owns the shader.
unsigned compile(GLenum kind, const std::string& source, std::string& error) {
    const GLuint s = glCreateShader(kind);
    const char* text = source.c_str();
    glShaderSource(s, 1, &text, nullptr);
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char log[1024] = {};
        glGetShaderInfoLog(s, sizeof log, nullptr, log);
        error = std::string("canvas shader: ") + log;
        glDeleteShader(s);
        return 0;
    }
    return s;
}

// Converts to ImGui's 8 bits per channel, so an alpha of 0.5 is stored as 128.
ImU32 packed(const glm::vec4& c) {
    return ImGui::ColorConvertFloat4ToU32(ImVec4(c.r, c.g, c.b, std::clamp(c.a, 0.0f, 1.0f)));
}
} // namespace

// When init() fails halfway, the unique_ptr destroys the pass, and the destructor frees whatever
// members were set by then.
std::unique_ptr<GlCanvasPass> GlCanvasPass::create(std::string& error) {
    std::unique_ptr<GlCanvasPass> pass(new GlCanvasPass());
    if (!pass->init(error)) return nullptr;
    return pass;
}

bool GlCanvasPass::init(std::string& error) {
    ImGuiContext* previous = ImGui::GetCurrentContext();
    // CreateContext leaves an already current context in place, so the new one has to be made
    // current by hand before GetIO() refers to it.
    context_ = ImGui::CreateContext();
    ImGui::SetCurrentContext(context_);
    ImGuiIO& io = ImGui::GetIO();
    // Null names keep ImGui from writing its settings and log files to the working directory.
    io.IniFilename = nullptr;
    io.LogFilename = nullptr;
    // With this flag ImGui may give commands a non-zero VtxOffset, which lets a list outgrow the
    // range of 16-bit indices. It is set only where the draw call can add a base vertex.
    if (gl::hasBaseVertex()) io.BackendFlags |= ImGuiBackendFlags_RendererHasVtxOffset;
    ImFontConfig config;
    config.OversampleH = 1;
    config.OversampleV = 1;
    config.FontDataOwnedByAtlas = true;
    // Latin, arrows and the pictograms the interface uses as icons.
    static const ImWchar kGlyphRanges[] = {0x0020, 0x00FF, 0x2190, 0x21FF, 0x2600, 0x26FF, 0x2700, 0x27BF, 0};
    // Either face falls back on ImGui's built-in font when its file is not loaded or cannot be
    // added, so AddText in draw() gets a font for bold and regular alike.
    for (bool bold : {false, true}) {
        ImFont* font = nullptr;
        if (FontMetrics::get(bold).loaded())
            font = io.Fonts->AddFontFromFileTTF(FontMetrics::fontPath(bold).c_str(), kBakeSize, &config,
                                                kGlyphRanges);
        if (!font) font = io.Fonts->AddFontDefault();
        (bold ? bold_ : regular_) = font;
    }
    unsigned char* pixels = nullptr;
    int w = 0, h = 0;
    // Builds the atlas from the fonts added above, so fonts must be added before this. The pixels
    // belong to the atlas and last until ClearTexData(), hence the upload comes first.
    io.Fonts->GetTexDataAsRGBA32(&pixels, &w, &h);
    glGenTextures(1, &fontTexture_);
    glBindTexture(GL_TEXTURE_2D, fontTexture_);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
    glBindTexture(GL_TEXTURE_2D, 0);
    // The GL name travels through ImGui as an opaque texture id; draw() casts it back from each
    // command before binding.
    io.Fonts->SetTexID(reinterpret_cast<ImTextureID>(static_cast<intptr_t>(fontTexture_)));
    io.Fonts->ClearTexData();
    // Restored before the shaders are built, so a failed compile or link cannot leave the caller
    // on this context.
    ImGui::SetCurrentContext(previous);

    const unsigned vs = compile(GL_VERTEX_SHADER, versioned(kVertex, false), error);
    const unsigned fs = vs ? compile(GL_FRAGMENT_SHADER, versioned(kFragment, true), error) : 0;
    if (!vs || !fs) return false;
    program_ = glCreateProgram();
    glAttachShader(program_, vs);
    glAttachShader(program_, fs);
    glLinkProgram(program_);
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = 0;
    glGetProgramiv(program_, GL_LINK_STATUS, &ok);
    if (!ok) {
        error = "canvas shader does not link";
        return false;
    }
    projection_ = glGetUniformLocation(program_, "uProjection");
    texture_ = glGetUniformLocation(program_, "uTexture");

    glGenVertexArrays(1, &vao_);
    glGenBuffers(1, &vbo_);
    glGenBuffers(1, &ebo_);
    // The vertex array records the attribute pointers and the element buffer binding, so draw()
    // only has to bind it and refill the buffers.
    glBindVertexArray(vao_);
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ebo_);
    glEnableVertexAttribArray(0);
    glEnableVertexAttribArray(1);
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(ImDrawVert), reinterpret_cast<void*>(offsetof(ImDrawVert, pos)));
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(ImDrawVert), reinterpret_cast<void*>(offsetof(ImDrawVert, uv)));
    // The packed colour is four bytes; GL_TRUE normalises them, so 255 reaches the shader as 1.0.
    glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(ImDrawVert), reinterpret_cast<void*>(offsetof(ImDrawVert, col)));
    glBindVertexArray(0);
    return true;
}

// The checks on each handle let this also clean up a pass whose init() stopped early.
GlCanvasPass::~GlCanvasPass() {
    if (vao_) glDeleteVertexArrays(1, &vao_);
    if (vbo_) glDeleteBuffers(1, &vbo_);
    if (ebo_) glDeleteBuffers(1, &ebo_);
    if (fontTexture_) glDeleteTextures(1, &fontTexture_);
    if (program_) glDeleteProgram(program_);
    if (context_) ImGui::DestroyContext(context_);
}

void GlCanvasPass::draw(World& world, int width, int height) {
    std::vector<Canvas*> canvases = world.findComponents<Canvas>();
    if (canvases.empty()) return;
    // World-space canvases sort first so that screen-space ones paint over them; inside each group
    // a lower sortingOrder lies underneath. The stable sort keeps canvases with equal order in the
    // sequence findComponents gave.
    std::stable_sort(canvases.begin(), canvases.end(), [](const Canvas* a, const Canvas* b) {
        if (a->worldSpace != b->worldSpace) return a->worldSpace;
        return a->sortingOrder < b->sortingOrder;
    });
    const Camera* camera = Camera::main(world);
    CanvasDrawList list;
    for (const Canvas* c : canvases) c->paint(list, {float(width), float(height)}, camera);
    draw(list, width, height);
}

void GlCanvasPass::draw(const CanvasDrawList& list, int width, int height) {
    if (list.items.empty() || width <= 0 || height <= 0) return;
    ImGuiContext* previous = ImGui::GetCurrentContext();
    ImGui::SetCurrentContext(context_);
    ImGuiIO& io = ImGui::GetIO();
    // NewFrame() reads the display size and wants a positive time step. Nothing here animates, so
    // a constant step will do.
    io.DisplaySize = ImVec2(float(width), float(height));
    io.DeltaTime = 1.0f / 60.0f;
    ImGui::NewFrame();
    ImDrawList* dl = ImGui::GetBackgroundDrawList();
    const float H = float(height);
    // The canvas has y up; ImGui has y down.
    for (const CanvasDrawList::Item& i : list.items) {
        const ImU32 col = packed(i.color);
        switch (i.kind) {
        case CanvasDrawList::Kind::Rect:
            // Flipping swaps the roles of min.y and max.y. With a height of 600, a box from y 100
            // to 150 becomes top 450 and bottom 500.
            dl->AddRectFilled(ImVec2(i.min.x, H - i.max.y), ImVec2(i.max.x, H - i.min.y), col, i.radius);
            break;
        case CanvasDrawList::Kind::Circle: {
            const glm::vec2 c = (i.min + i.max) * 0.5f, r = (i.max - i.min) * 0.5f;
            // Radii less than half a pixel apart count as a circle.
            if (std::abs(r.x - r.y) < 0.5f) dl->AddCircleFilled(ImVec2(c.x, H - c.y), r.x, col, 48);
            else {
                // An ellipse: a fan of points.
                dl->PathClear();
                for (int k = 0; k < 48; ++k) {
                    const float a = float(k) / 48.0f * 6.2831853f;
                    dl->PathLineTo(ImVec2(c.x + r.x * std::cos(a), H - (c.y + r.y * std::sin(a))));
                }
                dl->PathFillConvex(col);
            }
            break;
        }
        case CanvasDrawList::Kind::Text:
            // ImGui places text by its upper left corner, so min.y is the top of the text here.
            // The glyphs are scaled from the baked size: 28 draws them at a quarter.
            dl->AddText(i.bold ? bold_ : regular_, i.fontSize, ImVec2(i.min.x, H - i.min.y), col, i.text.c_str());
            break;
        }
    }
    // Render() closes the frame and fills the draw data, which stays valid until this context's
    // next NewFrame().
    ImGui::Render();
    ImDrawData* data = ImGui::GetDrawData();

    GLint target = 0;
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &target);
    glBindFramebuffer(GL_FRAMEBUFFER, GLuint(target));
    glViewport(0, 0, width, height);
    glEnable(GL_BLEND);
    glBlendEquation(GL_FUNC_ADD);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glDisable(GL_CULL_FACE);
    glDisable(GL_DEPTH_TEST);
    glEnable(GL_SCISSOR_TEST);
    glUseProgram(program_);
    const float L = 0.0f, R = float(width), T = 0.0f, B = float(height);
    // Column-major, mapping y-down pixels to clip space. At 800 x 600, x = 400 gives 400 * 2/800 -
    // 1 = 0, y = 0 gives 1 (the top) and y = 600 gives -1.
    const float ortho[16] = {2.0f / (R - L), 0, 0, 0, 0, 2.0f / (T - B), 0, 0, 0, 0, -1, 0, (R + L) / (L - R), (T + B) / (B - T), 0, 1};
    glUniformMatrix4fv(projection_, 1, GL_FALSE, ortho);
    glUniform1i(texture_, 0);
    glActiveTexture(GL_TEXTURE0);
    glBindVertexArray(vao_);
    for (int n = 0; n < data->CmdListsCount; ++n) {
        const ImDrawList* cl = data->CmdLists[n];
        glBindBuffer(GL_ARRAY_BUFFER, vbo_);
        glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(cl->VtxBuffer.Size) * GLsizeiptr(sizeof(ImDrawVert)), cl->VtxBuffer.Data, GL_STREAM_DRAW);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ebo_);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(cl->IdxBuffer.Size) * GLsizeiptr(sizeof(ImDrawIdx)), cl->IdxBuffer.Data, GL_STREAM_DRAW);
        for (const ImDrawCmd& cmd : cl->CmdBuffer) {
            if (cmd.UserCallback || cmd.ElemCount == 0) continue;
            const ImVec4 clip = cmd.ClipRect;
            if (clip.z <= clip.x || clip.w <= clip.y) continue;
            // ImGui clips from the top left, GL scissors from the bottom left. With height 600, a
            // clip from (10, 20) to (110, 70) becomes origin (10, 530) and size 100 x 50.
            glScissor(GLint(clip.x), GLint(float(height) - clip.w), GLsizei(clip.z - clip.x), GLsizei(clip.w - clip.y));
            glBindTexture(GL_TEXTURE_2D, GLuint(reinterpret_cast<intptr_t>(cmd.GetTexID())));
            gl::drawElementsBaseVertex(GL_TRIANGLES, GLsizei(cmd.ElemCount), sizeof(ImDrawIdx) == 2 ? GL_UNSIGNED_SHORT : GL_UNSIGNED_INT,
                                       reinterpret_cast<void*>(intptr_t(cmd.IdxOffset * sizeof(ImDrawIdx))), GLint(cmd.VtxOffset));
        }
    }
    glBindVertexArray(0);
    // The 3D passes expect depth testing on and no scissor: a scissor left enabled would also cut
    // their clears.
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_BLEND);
    glEnable(GL_DEPTH_TEST);
    ImGui::SetCurrentContext(previous);
}

} // namespace engine
