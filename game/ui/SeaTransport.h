#pragma once
// Turns a walker into a boat off the land and back: every frame it feels for land under the
// object; on a change the ship grows in (or away) and the walker shrinks to sit in it (or
// stands up again). At sea the boat leans into turns and rocks while turning.
#include <glm/vec3.hpp>

#include "engine/render/ParticleSystem.h"
#include "engine/runtime/Component.h"
#include "engine/runtime/Ref.h"
#include "engine/runtime/SceneObject.h"
#include "engine/tween/TweenHandle.h"

namespace game {

class Player;

class SeaTransport : public engine::Component {
    ENGINE_COMPONENT(SeaTransport)
public:
    engine::Ref<engine::SceneObject> ship;    // shown at sea
    engine::Ref<engine::SceneObject> human;   // the walker, smaller at sea
    engine::Ref<engine::SceneObject> avatar;  // leans and rocks at sea
    engine::Ref<engine::ParticleSystem> fx;   // plays at sea
    engine::Ref<Player> player;               // its animator gets "sailing"
    engine::TweenHandle transformation;       // the running change, or none
    glm::vec3 lastF{0.0f, 0.0f, 1.0f};        // a lagging copy of the forward direction

    bool onLand() const { return _onLand; }
    // How fast the vehicle is turning: (forward - lastF) * 5.
    glm::vec3 angular() const;

    // Switches to land (b) or sea, the change taking 2 * duration seconds.
    void Set(bool b, float duration);
    // Whether there is land (a surface on the "Area" layer) right under the object.
    bool LandTest();

protected:
    void onStart() override;
    void onUpdate() override;
    void onLateUpdate() override;

private:
    void Sailing(bool sailing);
    bool _onLand = true;
};

} // namespace game
