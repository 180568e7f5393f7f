#pragma once
// A pick-up that floats above the island for a few seconds. Half are speed boosters; the
// other half multiply the claim ("x2" or "x3"), which narrows the spawn grid on the new land.
#include <string>

#include "engine/physics/Collider.h"
#include "engine/render/MeshRenderer.h"
#include "engine/runtime/Ref.h"
#include "engine/runtime/Transform.h"
#include "engine/runtime/SceneObject.h"
#include "engine/tween/TweenHandle.h"
#include "game/core/StateMachine.h"
#include "game/core/TimedBool.h"
#include "game/units/Holdable.h"

namespace game {

class Booster : public Holdable {
    ENGINE_COMPONENT(Booster)
public:
    engine::Ref<engine::SceneObject> multiLabel;  // the label's object; shows `label`
    std::string label;                            // "x2" or "x3" on a multiplier booster
    StateMachine states;
    bool _isMultiplier = false;
    int _multiplier = 1;  // behind multiplier(); drawn at birth
    engine::Ref<engine::Collider> trigger;   // the pick-up volume, on the booster layer
    engine::Ref<engine::MeshRenderer> image;  // the speed booster's picture
    engine::Ref<engine::MeshRenderer> multiImage;  // the multiplier booster's, under its label
    TimedBool shouldBeAlive{0.0f, false};
    engine::TweenHandle tween;

    int multiplier() const override { return _multiplier; }
    bool isMultiplier() const override { return _isMultiplier; }
    glm::vec3 position() const { return transform().position(); }
    bool OnPickUp() override;
    void OnRelease() override;

    void Create(Step step);
    void Free(Step step);
    void Picked(Step step);
    void Released(Step step);

protected:
    void onStart() override;
    void onUpdate() override;

private:
    void Remove();
};

} // namespace game
