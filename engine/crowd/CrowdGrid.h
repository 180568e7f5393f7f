#pragma once
// A uniform grid over the plane, rebuilt whole (a counting sort into hashed buckets), so an
// unbounded plane costs memory in proportion to the points, not to the area. Within a cell,
// points come in slot order.
#include <cmath>
#include <cstdint>
#include <vector>

#include <glm/vec2.hpp>

namespace engine {

class CrowdGrid {
public:
    // Points of slots whose `alive` is non-zero; `cell` is the side of a square cell.
    void build(const std::vector<glm::vec2>& points, const std::vector<uint8_t>& alive, float cell);
    float cell() const { return cell_; }

    // f(slot) for every point whose cell meets the box [lo, hi].
    template <class F>
    void visit(glm::vec2 lo, glm::vec2 hi, F&& f) const {
        if (items_.empty()) return;
        const int x0 = coord(lo.x), x1 = coord(hi.x), z0 = coord(lo.y), z1 = coord(hi.y);
        for (int z = z0; z <= z1; ++z)
            for (int x = x0; x <= x1; ++x) {
                const uint32_t b = bucket(x, z);
                for (uint32_t k = start_[b]; k < start_[b + 1]; ++k) {
                    const uint32_t s = items_[k];
                    if (cx_[s] == x && cz_[s] == z) f(s);
                }
            }
    }

private:
    int coord(float v) const { return static_cast<int>(std::floor(v * inverse_)); }
    uint32_t bucket(int x, int z) const {
        return (static_cast<uint32_t>(x) * 73856093u ^ static_cast<uint32_t>(z) * 19349663u) & mask_;
    }

    float cell_ = 1.0f, inverse_ = 1.0f;
    uint32_t mask_ = 0;
    std::vector<uint32_t> start_;  // bucket b holds items_[start_[b] .. start_[b+1])
    std::vector<uint32_t> items_;
    std::vector<int32_t> cx_, cz_;  // per slot
    std::vector<uint32_t> fill_;    // scratch of build()
};

} // namespace engine
