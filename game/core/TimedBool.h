#pragma once
// A flag that turns false by itself `duration` seconds after it was last set true. It counts
// down only when its owner calls OnUpdate, once per frame; a flag nobody updates keeps its
// value.
//
// Conversions follow the flag's use as a plain boolean: a bool becomes a flag lasting 1 s, a
// (bool, seconds) pair one lasting that long. Note that `flag = true` therefore replaces the
// flag by a new 1 s one; `flag.Set(true)` restarts it with its own duration.
#include <utility>

namespace game {

class TimedBool {
public:
    // False, lasting 1 s once set, as a converted `false`.
    TimedBool() = default;
    // A true value starts the countdown in full.
    TimedBool(float timer, bool value);
    TimedBool(bool value);                         // lasts 1 s
    TimedBool(std::pair<bool, float> valueAndDuration);  // (value, duration)

    float duration() const { return timer; }
    bool value() const { return _value; }
    // True restarts the countdown in full; false clears the value at once.
    void value(bool v) { Set(v); }
    void Set(bool v);

    // Counts `dt` seconds down; the value turns false once the time left reaches 0.
    void OnUpdate(float dt);
    // As OnUpdate(dt) with the current world's frame step (the fixed step inside physics
    // steps); counts nothing when there is no world.
    void OnUpdate();

    operator bool() const { return _value; }

private:
    bool _value = false;
    float timer = 1.0f;   // how long a true value lasts
    float _timer = 0.0f;  // time left before the value turns false
};

} // namespace game
