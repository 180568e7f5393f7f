/*
 * Counts live points per hashed bucket, turns the counts into start offsets and writes slots into
 * one array, so a visit reads each bucket as a range.
 */
#include "engine/crowd/CrowdGrid.h"

#include <algorithm>

namespace engine {

void CrowdGrid::build(const std::vector<glm::vec2>& points, const std::vector<uint8_t>& alive, float cell) {
    cell_ = cell > 0.0f ? cell : 1.0f;
    inverse_ = 1.0f / cell_;
    size_t n = 0;
    for (uint8_t a : alive) n += a ? 1 : 0;
    uint32_t buckets = 64;
    while (buckets < 2 * n) buckets *= 2;
    mask_ = buckets - 1;
    start_.assign(buckets + 1, 0);
    cx_.resize(points.size());
    cz_.resize(points.size());
    for (size_t s = 0; s < points.size(); ++s) {
        if (!alive[s]) continue;
        cx_[s] = coord(points[s].x);
        cz_[s] = coord(points[s].y);
        // Counted one place up, so that after the running sum start_[b] is where bucket b begins:
        // counts 2, 0, 3 give 0, 2, 2, 5.
        ++start_[bucket(cx_[s], cz_[s]) + 1];
    }
    for (uint32_t b = 0; b < buckets; ++b) start_[b + 1] += start_[b];
    items_.resize(n);
    fill_.assign(start_.begin(), start_.end() - 1);
    for (size_t s = 0; s < points.size(); ++s)
        if (alive[s]) items_[fill_[bucket(cx_[s], cz_[s])]++] = static_cast<uint32_t>(s);
}

} // namespace engine
