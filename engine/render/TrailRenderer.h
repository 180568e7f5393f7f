#pragma once
// A ribbon left behind a moving object: while emitting it drops a point whenever the object
// has moved `minVertexDistance`, and each point lives `time` seconds, the ribbon narrowing
// from `width` at the object to nothing at the oldest point. Simulated with the world's
// clock (also headless); the renderer only draws the ribbon.
#include <vector>

#include <glm/vec3.hpp>

#include "engine/mesh/Mesh.h"
#include "engine/render/Material.h"
#include "engine/runtime/Component.h"

namespace engine {

class TrailRenderer : public Component {
    ENGINE_COMPONENT(TrailRenderer)
public:
    struct Point {
        glm::vec3 position;
        double born;  // world clock
    };

    float time = 5.0f;   // seconds a piece of the trail lives
    float width = 0.2f;  // world units at the head
    float minVertexDistance = 0.1f;
    // Set through setEmitting once live: a trail with nothing to show leaves the frame's loop,
    // and only the setter brings it back.
    bool emitting = true;
    MaterialPtr material;

    void setEmitting(bool on) {
        emitting = on;
        if (on) setHook(HookLateUpdate, true);
    }

    const std::vector<Point>& points() const { return points_; }
    void clear() { points_.clear(); }
    // One step at world clock `now` with the object at `head` (what the late update does);
    // `head` matters only while emitting.
    void step(const glm::vec3& head, double now);

    // The ribbon through the living points (world space), rebuilt when they changed.
    const MeshPtr& ribbon();

protected:
    void onLateUpdate() override;

private:
    std::vector<Point> points_;  // oldest first
    double now_ = 0.0;
    MeshPtr ribbon_;
    bool dirty_ = true;
};

} // namespace engine
