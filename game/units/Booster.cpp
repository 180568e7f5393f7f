/*
 * Runs a pick-up through four states: it grows in Create, bobs in Free, is carried in Picked and
 * flies off in Released. Its kind is drawn once at start. Both the end of its free life and the
 * king letting go lead to Remove, which ends with the object destroyed.
 */
#include "game/units/Booster.h"

#include <cmath>

#include "engine/assets/ComponentRegistry.h"
#include "engine/render/TextLabel.h"
#include "engine/runtime/Random.h"
#include "engine/runtime/World.h"
#include "engine/tween/TweenSystem.h"
#include "game/core/RandomExtensions.h"

namespace game {

ENGINE_REGISTER_COMPONENT(Booster, [](engine::FieldTable<Booster>& t) {
    t.ref("multiLabel", &Booster::multiLabel);
    t.ref("left", &Booster::left);
    t.ref("right", &Booster::right);
    t.ref("trigger", &Booster::trigger);
    t.ref("image", &Booster::image);
    t.ref("multiImage", &Booster::multiImage);
});

namespace {
// Swings between 1 and 1.25: a sine of 0 gives 1.125. It depends on world time alone, so Create
// and Free agree on the height.
float bobHeight(double time) { return (static_cast<float>(std::sin(time * 10.0)) + 1.0f) * 0.125f + 1.0f; }

void setLocalY(engine::Transform& t, float y) {
    glm::vec3 p = t.localPosition();
    p.y = y;
    t.setLocalPosition(p);
}
} // namespace

void Booster::onStart() {
    states = StateMachine();
    states.Start(GAME_STATE(Create));
    auto& random = engine::Random::global();
    // Four to six seconds of free life.
    shouldBeAlive = TimedBool(4.0f + 2.0f * random.value(), true);
    _isMultiplier = random.value() < 0.5f;
    if (!_isMultiplier) {
        _multiplier = 1;
        if (multiLabel) multiLabel->setActive(false);
        if (image) image->object().setActive(true);
        if (multiImage) multiImage->object().setActive(false);
    } else {
        // With the even draw above, about 45 in 100 boosters are x2 and 5 in 100 are x3.
        _multiplier = RandomExtensions::RandomPick({2, 3}, {0.9f, 0.1f});
        label = "x" + std::to_string(_multiplier);
        if (multiLabel) multiLabel->setActive(true);
        if (auto* text = multiLabel ? multiLabel->getComponent<engine::TextLabel>() : nullptr) text->text = label;
        if (image) image->object().setActive(false);
        if (multiImage) multiImage->object().setActive(true);
    }
}

void Booster::onUpdate() { states.OnUpdate(); }

void Booster::Create(Step step) {
    if (step != Step::Enter) return;
    transform().setLocalScale(glm::vec3(0.0f));
    setLocalY(transform(), bobHeight(world().time().time));
    tween = engine::TweenSystem::of(world()).scale(object(), 1.0f, 0.75f).setEase(engine::Ease::OutElastic);
    // Free begins at once, so the booster already bobs and can be taken while it is still growing.
    states.TransitionTo(GAME_STATE(Free));
}

void Booster::Free(Step step) {
    if (step != Step::Update) return;
    setLocalY(transform(), bobHeight(world().time().time));
    if (!shouldBeAlive) Remove();
    shouldBeAlive.OnUpdate(world().time().deltaTime);
}

void Booster::Picked(Step) {}
void Booster::Released(Step) {}

bool Booster::OnPickUp() {
    if (!(states.state() == GAME_STATE(Free))) return false;
    // Leaving Free also stops the life timer, which is counted only there; a carried booster does
    // not expire.
    states.TransitionTo(GAME_STATE(Picked));
    auto& tweens = engine::TweenSystem::of(world());
    engine::Sequence& jump = tweens.jumpLocal(object(), {0.0f, 1.5f, 0.75f}, 1.0f, 1, 0.3f);
    // Brings a booster taken while still growing up to full size.
    jump.insert(0.0f, tweens.scale(object(), 1.0f, 0.75f));
    tween = jump;
    transform().setLocalRotation(glm::quat(1.0f, 0.0f, 0.0f, 0.0f));
    if (trigger) trigger->setEnabled(false);
    return true;
}

void Booster::OnRelease() { Remove(); }

void Booster::Remove() {
    // Lets the flight start once, whichever caller comes first.
    if (states.state() == GAME_STATE(Released)) return;
    states.TransitionTo(GAME_STATE(Released));
    // Detached before its position is read below, so the height of 5 is measured in the world and
    // not from the king.
    transform().setParent(nullptr, true);
    if (trigger) trigger->setEnabled(false);
    if (multiLabel) multiLabel->setActive(false);
    auto& tweens = engine::TweenSystem::of(world());
    // A jump or growth still running would pull against the flight on position and scale.
    tweens.kill(&object());
    const glm::vec3 p = transform().localPosition();
    engine::Sequence& away = tweens.sequence(&object());
    // Shrinking ends at 0.77 seconds, before the one-second rise does, so the booster has vanished
    // when it is destroyed.
    away.insert(0.1f, tweens.scale(object(), 0.0f, 0.67f));
    away.insert(0.0f, tweens.moveLocal(object(), {p.x, 5.0f, p.z}, 1.0f));
    away.setEase(engine::Ease::Linear);
    engine::Ref<engine::SceneObject> self = &object();
    away.onComplete([self] {
        if (self) self->world().destroy(self.get());
    });
    tween = away;
}

} // namespace game
