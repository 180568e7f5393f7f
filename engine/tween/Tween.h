#pragma once
// A tween: something that plays over time on the tween system's clock (game time). It may
// belong to a target (an object or a component): it dies silently with its target, without
// touching it or calling back, and it can be killed or completed through it.
//
// Timeline of one tween: `delay`, then `loops` passes of `duration` (Restart: each pass from
// the start value; Yoyo: every second pass backwards). It starts (captures its start value,
// calls onStart) when its delay is over, and completes (last value, onComplete) at the end of
// its last pass. Tweens are owned by the TweenSystem or by a Sequence; keep a TweenHandle,
// never a pointer, across frames.
#include <cstdint>
#include <functional>

#include "engine/runtime/Ref.h"
#include "engine/tween/Ease.h"

namespace engine {

class Sequence;
class TweenSystem;

enum class LoopType : uint8_t { Restart, Yoyo };

class Tween : public Tracked {
public:
    explicit Tween(Tracked* target = nullptr, float duration = 0.0f);
    ~Tween() override;
    Tween(const Tween&) = delete;
    Tween& operator=(const Tween&) = delete;

    // Options; set them before the tween starts (and before adding it to a sequence).
    Tween& setDelay(float seconds);
    Tween& setEase(Ease curve);
    // count < 0 loops forever (never completes on its own; not allowed inside sequences).
    Tween& setLoops(int count, LoopType type = LoopType::Restart);
    Tween& setId(int id);  // 0 = none; for killById / completeById
    Tween& onStart(std::function<void()> action);
    Tween& onComplete(std::function<void()> action);

    float delay() const { return delay_; }
    float duration() const { return duration_; }
    Ease ease() const { return ease_; }
    int loops() const { return loops_; }
    LoopType loopType() const { return loopType_; }
    int id() const { return id_; }
    // Delay plus every pass: the length of its place on a timeline; infinity when endless.
    double totalDuration() const;
    double elapsed() const { return elapsed_; }

    bool hasTarget() const { return hasTarget_; }
    Tracked* target() const { return target_.tracked(); }
    bool targetGone() const { return hasTarget_ && !target_.tracked(); }
    // Not yet completed, killed or orphaned by its target.
    bool isActive() const { return !killed_ && !finished_ && !targetGone(); }
    bool started() const { return started_; }
    bool inSequence() const { return parent_ != nullptr; }

    // Stops it where it is, without callbacks; with complete, finishes it first.
    void kill(bool complete = false);
    // Jumps to the end value (the end of the current pass when endless) and calls back.
    void complete();

    // Plays to `time` seconds of its own timeline (0 = its place begins). Callbacks only
    // run when `forward` (a sequence playing backwards moves its children silently).
    void goTo(double time, bool forward);

protected:
    // The start value is taken now (at start, after the delay).
    virtual void begin() {}
    // eased: the curve's value for the progress within the current pass.
    virtual void apply(float eased, bool forward) {}
    virtual void loopChanged(int from, int to, bool forward) {}

    void setDuration(float seconds) { duration_ = seconds; }

private:
    friend class Sequence;
    friend class TweenSystem;

    bool startIfDue(double time, bool forward);  // false if it must stop here
    void finish();

    RefBase target_;
    bool hasTarget_ = false;
    bool started_ = false;
    bool finished_ = false;
    bool killed_ = false;
    Ease ease_ = Ease::Linear;
    LoopType loopType_ = LoopType::Restart;
    int loops_ = 1;
    int loop_ = 0;  // the pass last played
    int id_ = 0;
    float delay_ = 0.0f;
    float duration_ = 0.0f;
    double elapsed_ = 0.0;  // own clock, kept by the system for tweens it owns
    std::function<void()> onStart_;
    std::function<void()> onComplete_;
    Sequence* parent_ = nullptr;
};

} // namespace engine
