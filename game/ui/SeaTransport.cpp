#include "game/ui/SeaTransport.h"

#include <algorithm>
#include <cmath>

#include <glm/geometric.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/assets/ComponentRegistry.h"
#include "engine/physics/PhysicsSystem.h"
#include "engine/runtime/World.h"
#include "engine/tween/TweenSystem.h"
#include "game/control/Player.h"

namespace game {

ENGINE_REGISTER_COMPONENT(SeaTransport, [](engine::FieldTable<SeaTransport>& t) {
    t.ref("ship", &SeaTransport::ship);
    t.ref("human", &SeaTransport::human);
    t.ref("avatar", &SeaTransport::avatar);
    t.ref("fx", &SeaTransport::fx);
    t.ref("player", &SeaTransport::player);
});

namespace {
constexpr float kChange = 0.35f;  // seconds; the tweens take twice as long
constexpr float kHumanAtSea = 0.75f;
constexpr float kMaxRoll = 45.0f;

// Normalised linear blend, the short way round (a blend through opposite signs could pass
// through zero).
glm::quat nlerp(const glm::quat& a, glm::quat b, float t) {
    if (glm::dot(a, b) < 0.0f) b = -b;
    return glm::normalize(a * (1.0f - t) + b * t);
}
} // namespace

glm::vec3 SeaTransport::angular() const { return (transform().forward() - lastF) * 5.0f; }

void SeaTransport::onStart() {
    // Starts as a boat at once, so the first land test turns a king on land back in one frame.
    Set(false, 0.0f);
    lastF = transform().forward();
}

bool SeaTransport::LandTest() {
    auto& physics = engine::PhysicsSystem::of(world());
    const uint32_t land = physics.layerMask({"Area"});
    if (land == 0) return false;
    // A 0.4 square where a ball of 0.2 used to fall from half a unit up: its lowest point, from
    // 0.3 above down to 0.7 below.
    const glm::vec3 from = transform().position() + glm::vec3(0.0f, 0.3f, 0.0f);
    return physics.dropCast(from, {0.2f, 0.2f}, transform().rotation(), 1.0f, engine::QueryFilter(land, true)).has_value();
}

void SeaTransport::onUpdate() {
    const bool land = LandTest();
    if (land != _onLand) Set(land, kChange);
    if (_onLand) return;

    engine::SceneObject* a = avatar.get();
    if (!a) return;
    const float turn = -30.0f * glm::dot(transform().right(), angular());
    const float roll = std::clamp(20.0f * std::sin(static_cast<float>(world().time().time)) + turn, -kMaxRoll, kMaxRoll);
    const glm::quat rest = ship ? ship->transform().localRotation() : glm::quat(1.0f, 0.0f, 0.0f, 0.0f);
    const glm::quat leaning = engine::eulerToQuat({0.0f, 0.0f, roll});
    a->transform().setLocalRotation(nlerp(rest, leaning, std::clamp(std::abs(turn) * 0.01f, 0.0f, 1.0f)));
}

void SeaTransport::onLateUpdate() {
    const glm::vec3 w = angular();
    const glm::vec3 forward = transform().forward();
    lastF += (forward - lastF) * std::min(glm::dot(w, w) * 0.001f, 1.0f);
}

void SeaTransport::Sailing(bool sailing) {
    if (Player* p = player.get())
        if (p->animator) p->animator->setBool("sailing", sailing);
}

void SeaTransport::Set(bool b, float duration) {
    _onLand = b;
    lastF = transform().forward();
    if (avatar) avatar->transform().setLocalRotation(glm::quat(1.0f, 0.0f, 0.0f, 0.0f));
    transformation.kill();

    auto& tweens = engine::TweenSystem::of(world());
    engine::Sequence& change = tweens.sequence(this);
    const float seconds = 2.0f * duration;
    if (ship) change.insert(0.0f, tweens.scale(*ship, b ? 0.0f : 1.0f, seconds).setEase(engine::Ease::OutElastic));
    if (human)
        change.insert(0.0f, tweens.scale(*human, b ? 1.0f : kHumanAtSea, seconds).setEase(engine::Ease::OutElastic));
    engine::Ref<SeaTransport> self = this;
    change.onComplete([self] {
        if (self) self->Sailing(!self->_onLand);
    });
    transformation = change;

    Sailing(!b);
    if (engine::ParticleSystem* effect = fx.get()) {
        if (b) effect->stop();
        else effect->play();
    }
}

} // namespace game
