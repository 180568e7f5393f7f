#pragma once
// One picture of a world, offscreen, without a window of one's own: for `sim --screenshot`
// and for looking at a scene from tests and tools.
#include <string>

namespace engine {

class World;

// Opens an offscreen GL target of width x height, draws one frame of `world` through its
// main camera and writes it to `path` as PNG. False with `error` set when no offscreen GL
// is possible here or the file cannot be written; the world is not stepped.
bool renderWorldToPng(World& world, int width, int height, const std::string& path,
                      std::string* error = nullptr);

} // namespace engine
