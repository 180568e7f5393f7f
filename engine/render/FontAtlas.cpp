/*
 * Turns a TrueType file into one square glyph texture and lays out text as quads that sample it.
 * bake() fills the glyph table and the texture together, or returns null with a message. layout()
 * reads the table and leaves the atlas unchanged, so one atlas can serve many labels.
 */
#include "engine/render/FontAtlas.h"

#include <fstream>
#include <iterator>
#include <vector>

// The one place stb_truetype is compiled; static, so no other copy (the canvas's) clashes.
#define STBTT_STATIC
#define STB_TRUETYPE_IMPLEMENTATION
#include <stb/stb_truetype.h>

#include "engine/runtime/Log.h"

namespace engine {

namespace {
constexpr int AtlasSize = 512;
constexpr float PixelHeight = 48.0f;
// Codes 32 to 126. A glyph's slot in the baked table is its code minus FirstChar, so 'A' (65) sits
// in slot 33.
constexpr int FirstChar = 32, CharCount = 95;
}  // namespace

struct FontAtlas::Glyphs {
    stbtt_bakedchar chars[CharCount];
};

// Defaulted here, where Glyphs is complete; unique_ptr cannot delete a type that is only declared,
// as it is in the header.
FontAtlas::~FontAtlas() = default;

const FontAtlas* FontAtlas::shared() {
    // The initializer runs once, so a failure is kept as well: later calls return null without
    // trying the file again.
    static const std::unique_ptr<FontAtlas> atlas = [] {
        std::string error;
        auto a = bake("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", error);
        if (!a) Log::warning("[Text] " + error + "; 3D labels are not drawn");
        return a;
    }();
    return atlas.get();
}

std::unique_ptr<FontAtlas> FontAtlas::bake(const std::string& path, std::string& error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = "cannot read font " + path;
        return nullptr;
    }
    const std::vector<unsigned char> data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::unique_ptr<FontAtlas> atlas(new FontAtlas());
    atlas->glyphs_ = std::make_unique<Glyphs>();
    std::vector<unsigned char> coverage(size_t(AtlasSize) * AtlasSize);
    // stb returns a negative number when only some of the glyphs fitted, so a partly filled atlas
    // is refused like a failed one.
    if (data.size() < 12 || stbtt_BakeFontBitmap(data.data(), 0, PixelHeight, coverage.data(), AtlasSize, AtlasSize,
                                                 FirstChar, CharCount, atlas->glyphs_->chars) <= 0) {
        error = "cannot bake font " + path;
        return nullptr;
    }
    auto texture = std::make_shared<Texture>();
    texture->name = "Font";
    texture->width = texture->height = AtlasSize;
    texture->rgba.resize(coverage.size() * 4);
    for (size_t i = 0; i < coverage.size(); ++i) {
        texture->rgba[i * 4 + 0] = texture->rgba[i * 4 + 1] = texture->rgba[i * 4 + 2] = 255;
        texture->rgba[i * 4 + 3] = coverage[i];
    }
    atlas->texture_ = std::move(texture);
    return atlas;
}

float FontAtlas::layout(std::string_view text, Mesh& mesh) const {
    mesh.clear();
    mesh.subMeshes.resize(1);
    float x = 0.0f, y = 0.0f;
    for (char ch : text) {
        // Plain char may be signed; without the cast, bytes above 127 could turn negative. Each
        // byte of a multi-byte UTF-8 character gives its own '?'.
        int c = static_cast<unsigned char>(ch);
        if (c < FirstChar || c >= FirstChar + CharCount) c = '?';
        stbtt_aligned_quad q;
        stbtt_GetBakedQuad(glyphs_->chars, AtlasSize, AtlasSize, c - FirstChar, &x, &y, &q, 1);
        const uint32_t base = uint32_t(mesh.vertices.size());
        // Baked rows grow downwards; the label's +Y is up.
        mesh.vertices.push_back({q.x0, -q.y1, 0.0f});
        mesh.vertices.push_back({q.x0, -q.y0, 0.0f});
        mesh.vertices.push_back({q.x1, -q.y1, 0.0f});
        mesh.vertices.push_back({q.x1, -q.y0, 0.0f});
        mesh.uv.push_back({q.s0, q.t1});
        mesh.uv.push_back({q.s0, q.t0});
        mesh.uv.push_back({q.s1, q.t1});
        mesh.uv.push_back({q.s1, q.t0});
        // (bottom left, top left, bottom right) faces -Z.
        mesh.subMeshes[0].insert(mesh.subMeshes[0].end(), {base, base + 1, base + 2, base + 2, base + 1, base + 3});
    }
    // By now x is the sum of the glyph advances in baked pixels. A sum of 96 gives a width of 2,
    // and the loop below then moves every vertex left by 1.
    const float width = x / PixelHeight;
    // Centre: glyph boxes sit on the baseline; cap height is about 0.72 of the size.
    for (glm::vec3& v : mesh.vertices) v = {v.x / PixelHeight - width * 0.5f, v.y / PixelHeight - 0.36f, 0.0f};
    mesh.recalculateBounds();
    mesh.markChanged();
    return width;
}

} // namespace engine
