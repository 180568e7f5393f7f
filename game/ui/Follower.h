#pragma once
// Eases its object toward a point offset from a target and turns it toward a look target,
// at the rates of its shared config. Starts and stops smoothly: `speedCoeff` rises toward 1
// while following and falls toward 0 while waiting, and the chase uses it squared.
#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

#include "engine/runtime/Component.h"
#include "engine/runtime/Ref.h"
#include "engine/runtime/SceneObject.h"

namespace game {

class FollowerConfig;

class Follower : public engine::Component {
    ENGINE_COMPONENT(Follower)
public:
    enum class State { Waiting = 0, Following = 1 };
    enum class UpdatePhase { Normal = 0, Late = 1, Fixed = 2 };

    State state = State::Following;
    UpdatePhase phase = UpdatePhase::Late;  // every frame, after the others, or every physics step
    engine::Ref<FollowerConfig> config;
    engine::Ref<engine::SceneObject> followTarget;  // none: it stays where it is
    engine::Ref<engine::SceneObject> lookAtTarget;  // none: it keeps its rotation
    // Extra offsets on top of the config's, for other components to write.
    glm::vec3 positionOffset{0.0f};
    glm::vec3 rotationOffset{0.0f};
    // The extra offsets as applied: they ease toward the two above.
    glm::vec3 _positionOffset{0.0f};
    glm::vec3 _rotationOffset{0.0f};
    float speedCoeff = 0.0f;  // 0..1, the start/stop factor

    void Follow(engine::SceneObject* t);
    void LookAt(engine::SceneObject* t);
    // Disables the component: no work at all until Resume.
    void Stop();
    void Resume();
    // Jumps to the followed place and the look direction at once.
    void ApplyTransform();
    // One update with the current time step (what the phase's callback runs).
    void PerformUpdate();

    // Where the follower wants to be, with `heading` the rotation that turns the offset.
    glm::vec3 DesiredPosition(const glm::quat& heading) const;
    // The point looked at.
    glm::vec3 AimPoint() const;

protected:
    void onStart() override;
    void onUpdate() override;
    void onLateUpdate() override;
    void onFixedUpdate() override;

private:
    // The applied offsets start as the wanted ones; whoever first needs them (the first
    // update, or a jump asked for before it) takes them, so the order of first calls between
    // components does not matter.
    void TakeOffsets();
    void Move(bool locally, float s);
    void Rotate();
    bool _offsetsTaken = false;
};

} // namespace game
