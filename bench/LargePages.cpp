// The benchmarks run on the heap the game runs on: backed by large pages, as the executable
// asks at start.
#include "engine/runtime/LargePages.h"

namespace {
[[maybe_unused]] const std::size_t kCovered = engine::backHeapWithLargePages(std::size_t(256) << 20);
}
