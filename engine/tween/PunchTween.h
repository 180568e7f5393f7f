#pragma once
// Shakes a transform property away from its start value and back: an oscillation of
// `vibrato` swings along `punch` that dies down linearly. Swings towards the punch reach its
// full size (times the decay); swings back past the start reach `elasticity` (0..1) of it.
// Ends exactly at the start value.
#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

#include "engine/tween/TypedTween.h"

namespace engine {

class SceneObject;

class PunchTween : public TypedTween<PunchTween> {
public:
    // Position: local position; Scale: local scale; Rotation: local rotation, the punch in
    // Euler degrees.
    enum class Property : uint8_t { Position, Scale, Rotation };

    PunchTween(SceneObject& object, Property property, const glm::vec3& punch, float duration, int vibrato,
               float elasticity);

    // The fraction of the punch at progress t in [0, 1]; 0 at both ends.
    static float wave(float t, int vibrato, float elasticity);

protected:
    void begin() override;
    void apply(float eased, bool forward) override;

private:
    SceneObject& object_;  // the target: only touched while it exists
    Property property_;
    glm::vec3 punch_;
    int vibrato_;
    float elasticity_;
    glm::vec3 startVector_{0.0f};
    glm::quat startRotation_{1.0f, 0.0f, 0.0f, 0.0f};
};

} // namespace engine
