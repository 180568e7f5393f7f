/*
 * Loads each font face once, tabulates its glyph advances at construction, and measures text by
 * decoding UTF-8 and summing those advances. If the font can't be read, the object stays usable
 * and falls back to a fixed advance per code point, so callers need no error path.
 */
#include "engine/canvas/FontMetrics.h"

#include <fstream>
#include <iterator>

#include "engine/runtime/Log.h"

// Kept private to this file: Dear ImGui carries its own copy of the same functions.
#define STBTT_STATIC
#define STB_TRUETYPE_IMPLEMENTATION
#include <stb_truetype.h>

namespace engine {

namespace {
constexpr unsigned kTableSize = 0x3000;
constexpr float kFallbackAdvance = 0.6f;
} // namespace

std::string FontMetrics::fontPath(bool bold) {
    return bold ? "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf" : "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
}

const FontMetrics& FontMetrics::get(bool bold) {
    // Both faces load together on the first call, whichever is asked for, and live until the
    // program ends.
    static const FontMetrics regular(false), boldFace(true);
    return bold ? boldFace : regular;
}

FontMetrics::FontMetrics(bool bold) {
    std::ifstream in(fontPath(bold), std::ios::binary);
    std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    stbtt_fontinfo info;
    if (bytes.empty() || !stbtt_InitFont(&info, bytes.data(), stbtt_GetFontOffsetForIndex(bytes.data(), 0))) {
        Log::warning("canvas font missing or unreadable: " + fontPath(bold) + " (install fonts-dejavu-core)");
        // Leaving data_ empty is what makes loaded() false and sends width() to the fallback.
        return;
    }
    data_ = std::move(bytes);
    // stb_truetype keeps a pointer to the font bytes, not a copy, so info is set up again on the
    // member that now owns them.
    stbtt_InitFont(&info, data_.data(), stbtt_GetFontOffsetForIndex(data_.data(), 0));
    unitsToPixels_ = stbtt_ScaleForPixelHeight(&info, 1.0f);
    advance_.assign(kTableSize, 0.0f);
    for (unsigned cp = 0; cp < kTableSize; ++cp) {
        int advance = 0, bearing = 0;
        stbtt_GetCodepointHMetrics(&info, int(cp), &advance, &bearing);
        advance_[cp] = float(advance);
    }
}

// Without a font, three code points at size 10 measure 3 * 0.6 * 10 = 18. With one, code points
// beyond the table, U+FFFD among them, measure as '?'.
float FontMetrics::width(std::string_view utf8, float size) const {
    float w = 0.0f;
    for (unsigned cp : decode(utf8)) {
        if (!loaded()) w += kFallbackAdvance * size;
        else if (cp < kTableSize) w += advance_[cp] * unitsToPixels_ * size;
        else w += advance_['?'] * unitsToPixels_ * size;
    }
    return w;
}

std::vector<unsigned> FontMetrics::decode(std::string_view s) {
    std::vector<unsigned> out;
    for (size_t i = 0; i < s.size();) {
        const auto c = static_cast<unsigned char>(s[i]);
        int extra = c < 0x80 ? 0 : (c >> 5) == 0x6 ? 1 : (c >> 4) == 0xE ? 2 : (c >> 3) == 0x1E ? 3 : -1;
        if (extra < 0) {
            out.push_back(0xFFFD);
            ++i;
            continue;
        }
        // Keeps the payload bits of the lead byte: 5, 4 or 3 for sequences of 2, 3 or 4 bytes. E2
        // 82 AC starts as 2, becomes 0x82, then 0x20AC.
        unsigned cp = extra == 0 ? c : c & (0x3Fu >> extra);
        bool ok = true;
        for (int k = 1; k <= extra; ++k) {
            if (i + size_t(k) >= s.size() || (static_cast<unsigned char>(s[i + size_t(k)]) & 0xC0) != 0x80) {
                ok = false;
                break;
            }
            cp = (cp << 6) | (static_cast<unsigned char>(s[i + size_t(k)]) & 0x3F);
        }
        if (!ok) {
            out.push_back(0xFFFD);
            // Skips only the lead byte, so a valid character right after a broken sequence
            // survives: E2 41 reads as U+FFFD, then 'A'.
            ++i;
            continue;
        }
        out.push_back(cp);
        i += size_t(extra) + 1;
    }
    return out;
}

} // namespace engine
