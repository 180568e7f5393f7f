#include "engine/runtime/LargePages.h"

#include <cstdint>
#include <cstdlib>

#if defined(__linux__) && defined(__GLIBC__)
#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>
#endif

namespace engine {

std::size_t backHeapWithLargePages(std::size_t bytes) {
#if defined(__linux__) && defined(__GLIBC__) && defined(MADV_HUGEPAGE)
    constexpr std::uintptr_t kLarge = std::uintptr_t(2) << 20;
    if (bytes < kLarge || bytes > (std::size_t(1) << 30)) return 0;
    auto* before = static_cast<char*>(sbrk(0));
    if (before == reinterpret_cast<char*>(-1)) return 0;
    // The heap grows by `bytes` at once and keeps it: brk memory of one extent is one mapping,
    // and only that mapping takes the advice. Blocks up to 32 MiB come from it, not from mmap.
    mallopt(M_MMAP_THRESHOLD, 32 << 20);
    mallopt(M_TRIM_THRESHOLD, static_cast<int>(2 * bytes));
    mallopt(M_TOP_PAD, static_cast<int>(bytes));
    void* volatile probe = std::malloc(kLarge);  // volatile: the pair must not be folded away
    auto* after = static_cast<char*>(sbrk(0));
    std::free(probe);
    mallopt(M_TOP_PAD, 128 << 10);  // later growth as usual
    if (after == reinterpret_cast<char*>(-1) || after <= before) return 0;
    const std::uintptr_t lo = (reinterpret_cast<std::uintptr_t>(before) + kLarge - 1) & ~(kLarge - 1);
    const std::uintptr_t hi = reinterpret_cast<std::uintptr_t>(after) & ~(kLarge - 1);
    if (hi <= lo) return 0;
    if (madvise(reinterpret_cast<void*>(lo), hi - lo, MADV_HUGEPAGE) != 0) return 0;
    return hi - lo;
#else
    (void)bytes;
    return 0;
#endif
}

} // namespace engine
