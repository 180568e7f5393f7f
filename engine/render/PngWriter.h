#pragma once
// Writes RGBA pictures as PNG files (screenshots, baked textures). No GL needed.
#include <cstdint>
#include <string>
#include <vector>

namespace engine {

// `rgba` holds width * height * 4 bytes, top row first. False with `error` set on failure.
bool writePng(const std::string& path, int width, int height, const std::vector<uint8_t>& rgba,
              std::string* error = nullptr);

} // namespace engine
