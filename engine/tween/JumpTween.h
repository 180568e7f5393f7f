#pragma once
// Moves an object to an end point in `count` jumps: the horizontal motion (and the change of
// height from start to end) is a straight blend, and on top of it each jump adds an arc that
// rises to `height` and comes back down. Ends exactly at the end point.
#include <glm/vec3.hpp>

#include "engine/tween/TypedTween.h"

namespace engine {

class SceneObject;

class JumpTween : public TypedTween<JumpTween> {
public:
    // local: the end point and the motion are in the parent's space (local position).
    JumpTween(SceneObject& object, const glm::vec3& end, float height, int count, float duration, bool local);

    const glm::vec3& startValue() const { return start_; }

    // The arcs' offset at progress t in [0, 1] (0 at every landing, `height` at each apex).
    static float arc(float t, float height, int count);

protected:
    void begin() override;
    void apply(float eased, bool forward) override;

private:
    SceneObject& object_;  // the target: only touched while it exists
    glm::vec3 start_{0.0f};
    glm::vec3 end_;
    float height_;
    int count_;
    bool local_;
};

} // namespace engine
