#include "engine/render/TrailRenderer.h"

#include <algorithm>

#include <glm/geometric.hpp>

#include "engine/assets/ComponentRegistry.h"
#include "engine/render/Ribbon.h"
#include "engine/runtime/Transform.h"
#include "engine/runtime/World.h"

namespace engine {

ENGINE_REGISTER_COMPONENT(TrailRenderer, [](FieldTable<TrailRenderer>& t) {
    t.field("time", &TrailRenderer::time).atLeast(0);
    t.field("width", &TrailRenderer::width).range(0, 10);
    t.field("minVertexDistance", &TrailRenderer::minVertexDistance).range(0.001, 100);
    t.field("emitting", &TrailRenderer::emitting);
});

// The head's place is read only while emitting: a sheathed sword costs its chain no matrices.
void TrailRenderer::onLateUpdate() {
    step(emitting ? transform().position() : glm::vec3(0.0f), world().time().time);
    // Sheathed with no trail left, a step changes nothing until it emits again.
    if (!emitting && points_.empty()) setHook(HookLateUpdate, false);
}

void TrailRenderer::step(const glm::vec3& head, double now) {
    now_ = now;
    const size_t before = points_.size();
    const auto expired = std::find_if(points_.begin(), points_.end(), [&](const Point& p) { return now - p.born < time; });
    points_.erase(points_.begin(), expired);
    bool changed = points_.size() != before;
    if (emitting) {
        // The newest point rides with the object until it is far enough from the one before.
        if (points_.size() >= 2 && glm::distance(points_[points_.size() - 2].position, head) < minVertexDistance) {
            points_.back() = {head, now};
        } else if (points_.empty() || points_.back().position != head) {
            points_.push_back({head, now});
        }
        changed = true;
    }
    dirty_ = dirty_ || changed || !points_.empty();
}

const MeshPtr& TrailRenderer::ribbon() {
    if (!ribbon_ || ribbon_.use_count() > 1) {
        ribbon_ = std::make_shared<Mesh>();
        ribbon_->name = "Trail";
        dirty_ = true;
    }
    if (!dirty_) return ribbon_;
    std::vector<glm::vec3> at;
    std::vector<float> widths;
    at.reserve(points_.size());
    widths.reserve(points_.size());
    for (const Point& p : points_) {
        at.push_back(p.position);
        const float age = time > 0.0f ? float(now_ - p.born) / time : 1.0f;
        widths.push_back(width * std::clamp(1.0f - age, 0.0f, 1.0f));
    }
    Ribbon::build(*ribbon_, at, width, widths, 0.0f);
    dirty_ = false;
    return ribbon_;
}

} // namespace engine
