#include "game/core/TimedBool.h"

#include <algorithm>

#include "engine/runtime/World.h"

namespace game {

TimedBool::TimedBool(float timer, bool value) : _value(value), timer(timer), _timer(value ? timer : 0.0f) {}

TimedBool::TimedBool(bool value) : TimedBool(1.0f, value) {}

TimedBool::TimedBool(std::pair<bool, float> valueAndDuration)
    : TimedBool(valueAndDuration.second, valueAndDuration.first) {}

void TimedBool::Set(bool v) {
    if (v) _timer = timer;
    _value = v;
}

namespace {
// Time left below this counts as none. Frame steps are rounded floats (1/60 s, 0.02 s are not
// exact) and so is each subtraction: without the slack a 1 s flag at 60 frames a second would
// last 61 frames, one more than the time counted calls for.
constexpr float kRoundingSlack = 1e-4f;
} // namespace

void TimedBool::OnUpdate(float dt) {
    _timer = std::max(0.0f, _timer - dt);
    if (_timer <= kRoundingSlack) {
        _timer = 0.0f;
        _value = false;
    }
}

void TimedBool::OnUpdate() {
    const engine::World* world = engine::World::current();
    OnUpdate(world ? world->time().deltaTime : 0.0f);
}

} // namespace game
