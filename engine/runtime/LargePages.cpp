#include "engine/runtime/LargePages.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>

#if defined(__linux__) && defined(__GLIBC__)
#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>
#endif

namespace engine {

std::size_t backHeapWithLargePages(std::size_t bytes, std::size_t prefault) {
#if defined(__linux__) && defined(__GLIBC__) && defined(MADV_HUGEPAGE)
    constexpr std::uintptr_t kLarge = std::uintptr_t(2) << 20;
    if (bytes < kLarge || bytes > (std::size_t(1) << 30)) return 0;
    auto* before = static_cast<char*>(sbrk(0));
    if (before == reinterpret_cast<char*>(-1)) return 0;
    // One block of `bytes` from the heap itself (mmap is off meanwhile) grows it by that much
    // at once; freed, it stays as the heap's top, since trimming is held off. brk memory of
    // one extent is one mapping, and only that mapping takes the advice.
    mallopt(M_TRIM_THRESHOLD, static_cast<int>(2 * bytes));
    mallopt(M_MMAP_MAX, 0);
    void* volatile probe = std::malloc(bytes);  // volatile: the pair must not be folded away
    auto* after = static_cast<char*>(sbrk(0));
    std::size_t covered = 0;
    if (probe && after != reinterpret_cast<char*>(-1) && after > before) {
        const std::uintptr_t lo = (reinterpret_cast<std::uintptr_t>(before) + kLarge - 1) & ~(kLarge - 1);
        const std::uintptr_t hi = reinterpret_cast<std::uintptr_t>(after) & ~(kLarge - 1);
        if (hi > lo && madvise(reinterpret_cast<void*>(lo), hi - lo, MADV_HUGEPAGE) == 0) {
            covered = hi - lo;
            // The first touch of a large page clears all of it at once, a stall of up to
            // milliseconds on some machines: better here than in the middle of play. The
            // block is still ours until it is freed below.
            const std::uintptr_t end = lo + std::min<std::uintptr_t>(prefault, covered);
            for (std::uintptr_t page = lo; page < end; page += 4096) *reinterpret_cast<volatile char*>(page) = 0;
        }
    }
    std::free(probe);
    mallopt(M_MMAP_MAX, 65536);            // glibc's default
    mallopt(M_MMAP_THRESHOLD, 32 << 20);  // blocks up to 32 MiB come from the advised heap too
    return covered;
#else
    (void)bytes;
    (void)prefault;
    return 0;
#endif
}

} // namespace engine
