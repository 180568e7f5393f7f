#pragma once
#include <cstddef>

namespace engine {

// Asks the system to back the next `bytes` of the heap with large pages. A frame walks many
// small scattered objects (bodies, transforms, components); with 4 KiB pages most of those
// walks miss the TLB. Call once at start, before the world is built. Returns the bytes covered
// (0 where the system or allocator does not allow it; everything still works then). The first
// `prefault` bytes of it are touched now, so that play does not pay for them.
std::size_t backHeapWithLargePages(std::size_t bytes, std::size_t prefault = 0);

} // namespace engine
