#include "engine/runtime/FrameTimes.h"

#include <algorithm>
#include <cmath>
#include <ctime>

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
// The browser's libc has no thread CPU clock. Under node the process's CPU time stands in (its
// other threads compile and collect, little of it while frames run); a page gets 0.
EM_JS(double, crown_process_cpu_seconds, (), {
    if (typeof process === 'undefined' || !process.cpuUsage) return 0;
    const u = process.cpuUsage();
    return (u.user + u.system) / 1e6;
});
#endif

namespace engine {

double FrameTimes::threadSeconds() {
#ifdef __EMSCRIPTEN__
    return crown_process_cpu_seconds();
#else
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
#endif
}

void FrameTimes::add(double seconds, double wall, bool loading) {
    cpu_ += seconds;
    wall_ += wall;
    if (loading) {
        ++loads_;
        slowestLoad_ = std::max(slowestLoad_, seconds);
        return;
    }
    times_.push_back(float(seconds));
    if (seconds > worst_) {
        worst_ = seconds;
        worstFrame_ = frames();
    }
}

double FrameTimes::percentile(double q) const {
    if (times_.empty()) return 0;
    std::vector<float> sorted = times_;
    const size_t rank = size_t(std::ceil(std::clamp(q, 0.0, 1.0) * double(sorted.size())));
    const size_t at = rank == 0 ? 0 : rank - 1;
    std::nth_element(sorted.begin(), sorted.begin() + std::ptrdiff_t(at), sorted.end());
    return sorted[at];
}

} // namespace engine
