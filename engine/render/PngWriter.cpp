/*
 * Checks that the buffer matches the picture's size, then hands it to stb_image_write as tightly
 * packed rows of four bytes a pixel.
 */
#include "engine/render/PngWriter.h"

// The one place the stb_image_write implementation is compiled.
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>

namespace engine {

bool writePng(const std::string& path, int width, int height, const std::vector<uint8_t>& rgba,
              std::string* error) {
    auto fail = [&](std::string message) {
        if (error) *error = std::move(message);
        return false;
    };
    if (width <= 0 || height <= 0) return fail("picture has no pixels");
    // The writer gets no buffer length, so a short buffer would be read past its end. A 2 by 3
    // picture needs 24 bytes.
    if (rgba.size() != size_t(width) * size_t(height) * 4u)
        return fail("picture holds " + std::to_string(rgba.size()) + " bytes, not " +
                    std::to_string(size_t(width) * size_t(height) * 4u));
    if (!stbi_write_png(path.c_str(), width, height, 4, rgba.data(), width * 4))
        return fail("cannot write " + path);
    return true;
}

} // namespace engine
