#pragma once
// Widths of text in the canvas fonts (DejaVu Sans and DejaVu Sans Bold), read with
// stb_truetype: the same scale (pixel height) and glyph advances the GL pass draws with, no
// kerning, so texts are placed the same with and without a window. A line is `size` pixels
// high, its glyphs hanging from its top.
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class FontMetrics {
public:
    // The TrueType file of the regular or bold face.
    static std::string fontPath(bool bold);
    // The shared metrics of a face, loaded on first use. Without the font file every glyph
    // measures 0.6 of the size, so layout still works.
    static const FontMetrics& get(bool bold);

    bool loaded() const { return !data_.empty(); }
    float width(std::string_view utf8, float size) const;

    // Code points of UTF-8 text; a broken sequence reads as U+FFFD.
    static std::vector<unsigned> decode(std::string_view utf8);

private:
    explicit FontMetrics(bool bold);
    std::vector<unsigned char> data_;
    std::vector<float> advance_;  // unscaled advance per code point below 0x3000
    float unitsToPixels_ = 0.0f;  // scale for a pixel height of 1
};

} // namespace engine
