#pragma once
// The printable ASCII glyphs of one TrueType font baked into a texture (white, coverage in
// alpha) with stb_truetype, and text laid out on it. No GL: the texture is plain data.
#include <memory>
#include <string>
#include <string_view>

#include "engine/mesh/Mesh.h"
#include "engine/render/Material.h"

namespace engine {

class FontAtlas {
public:
    // DejaVu Sans from the system fonts, baked on first use; null (said once in the log)
    // when the font cannot be read.
    static const FontAtlas* shared();
    // Bakes the font file at `path`; null with `error` set when it cannot.
    static std::unique_ptr<FontAtlas> bake(const std::string& path, std::string& error);
    ~FontAtlas();

    const TexturePtr& texture() const { return texture_; }
    // Fills `mesh` with one quad per glyph of `text` (characters outside printable ASCII
    // show as '?'): lines 1 unit high, centred on the origin, reading along +X with +Y up,
    // facing -Z. Returns the text's width in those units.
    float layout(std::string_view text, Mesh& mesh) const;

private:
    FontAtlas() = default;
    struct Glyphs;
    std::unique_ptr<Glyphs> glyphs_;
    TexturePtr texture_;
};

} // namespace engine
