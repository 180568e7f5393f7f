#include "engine/runtime/FrameTimes.h"

#include <algorithm>
#include <cmath>
#include <ctime>

namespace engine {

double FrameTimes::threadSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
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
