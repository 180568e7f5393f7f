#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

#include "engine/runtime/LargePages.h"

namespace {

// The largest mapping advised for large pages, from the process's own map: its size and how
// much of it is resident.
struct Mapping {
    std::size_t size = 0, resident = 0;
};
Mapping largestAdvisedMapping() {
    std::ifstream in("/proc/self/smaps");
    std::string line;
    Mapping best, at;
    while (std::getline(in, line)) {
        if (line.rfind("Size:", 0) == 0) {
            at.size = std::stoul(line.substr(5)) * 1024;
        } else if (line.rfind("Rss:", 0) == 0) {
            at.resident = std::stoul(line.substr(4)) * 1024;
        } else if (line.rfind("VmFlags:", 0) == 0) {
            std::istringstream flags(line.substr(8));
            std::string f;
            while (flags >> f)
                if (f == "hg" && at.size > best.size) best = at;
        }
    }
    return best;
}

} // namespace

TEST(LargePages, TheHeapItCoversIsAdvisedAndStillServesAllocations) {
    EXPECT_EQ(engine::backHeapWithLargePages(4096), 0u);  // under one large page: nothing to do
    const std::size_t prefault = std::size_t(8) << 20;
    const std::size_t covered = engine::backHeapWithLargePages(std::size_t(64) << 20, prefault);
    if (covered == 0) GTEST_SKIP() << "no brk heap here (sanitizer or foreign allocator)";
    EXPECT_EQ(covered % (std::size_t(2) << 20), 0u);
    EXPECT_GE(covered, std::size_t(32) << 20);  // less what the heap had free at its top
    const Mapping advised = largestAdvisedMapping();
    EXPECT_GE(advised.size, covered);
    EXPECT_GE(advised.resident, prefault) << "what was asked for is taken at once, not in play";

    // Small and large blocks alike still come and go.
    for (std::size_t n : {std::size_t(16), std::size_t(1) << 20, std::size_t(8) << 20}) {
        auto* p = static_cast<unsigned char*>(std::malloc(n));
        ASSERT_NE(p, nullptr);
        std::memset(p, 0xab, n);
        EXPECT_EQ(p[n - 1], 0xab);
        std::free(p);
    }
}
