#pragma once
// What the last frame cost the GPU side. Camera-pass numbers and shadow-pass numbers apart.
#include <cstdint>

namespace engine {

struct RenderStats {
    int drawCalls = 0;           // camera pass (opaque + transparent)
    int64_t triangles = 0;       // camera pass, instances counted
    int shadowDrawCalls = 0;
    int64_t shadowTriangles = 0;
    int items = 0;               // draw items gathered
    int visibleItems = 0;        // of those, inside the camera's view
    int instancedBatches = 0;    // camera-pass draws with more than one instance
    int meshUploads = 0;         // meshes (re)sent to the GPU this frame
    int cachedMeshes = 0;        // meshes held on the GPU after the frame
};

} // namespace engine
