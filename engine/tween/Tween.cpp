/*
 * Carries the timing shared by tweens: goTo() maps an absolute time to a pass and a progress
 * within it, then hands the eased value to apply(). The start happens on the first goTo() that
 * gets past the delay. Callbacks can end the tween midway, so isActive() is asked again after
 * them.
 */
#include "engine/tween/Tween.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace engine {

Tween::Tween(Tracked* target, float duration)
    : target_(target), hasTarget_(target != nullptr), duration_(std::max(0.0f, duration)) {}

Tween::~Tween() = default;

Tween& Tween::setDelay(float seconds) {
    delay_ = std::max(0.0f, seconds);
    return *this;
}
Tween& Tween::setEase(Ease curve) {
    ease_ = curve;
    return *this;
}
Tween& Tween::setLoops(int count, LoopType type) {
    // A negative count means endless; 0 is taken as one pass.
    loops_ = count == 0 ? 1 : count;
    loopType_ = type;
    return *this;
}
Tween& Tween::setId(int id) {
    id_ = id;
    return *this;
}
Tween& Tween::onStart(std::function<void()> action) {
    onStart_ = std::move(action);
    return *this;
}
Tween& Tween::onComplete(std::function<void()> action) {
    onComplete_ = std::move(action);
    return *this;
}

// Delay 0.5, duration 2 and 3 loops give 6.5. The delay counts once, not per loop.
double Tween::totalDuration() const {
    if (loops_ < 0) return duration_ > 0.0f ? std::numeric_limits<double>::infinity() : delay_;
    return delay_ + static_cast<double>(duration_) * loops_;
}

void Tween::kill(bool complete) {
    if (complete) this->complete();
    // Set last, because goTo() returns at once on a killed tween and could not play the end.
    killed_ = true;
}

void Tween::complete() {
    if (!isActive()) return;
    if (loops_ >= 0 || duration_ <= 0.0f) {
        // Infinity lies past every delay and finite total, so goTo() lands on the last pass and
        // finishes.
        goTo(std::numeric_limits<double>::infinity(), true);
        return;
    }
    // Endless: the end value of a forward pass.
    if (!startIfDue(std::numeric_limits<double>::infinity(), true)) return;
    apply(1.0f, true);
    if (isActive()) finish();
}

bool Tween::startIfDue(double time, bool forward) {
    if (started_) return true;
    if (time < delay_) return false;
    // Set before begin() and onStart_, so a complete() called from the callback does not start it
    // a second time.
    started_ = true;
    begin();
    if (forward && onStart_) onStart_();
    // onStart may have killed or completed it.
    return isActive();
}

void Tween::goTo(double time, bool forward) {
    if (killed_) return;
    if (targetGone()) {
        killed_ = true;
        return;
    }
    if (!startIfDue(time, forward)) return;

    const double active = std::max(0.0, time - delay_);
    int loop = 0;
    double progress = 1.0;
    bool done = true;
    if (duration_ > 0.0f) {
        const double total = loops_ < 0 ? std::numeric_limits<double>::infinity()
                                        : static_cast<double>(duration_) * loops_;
        if (active >= total) {
            loop = loops_ - 1;
        } else {
            const double passes = std::floor(active / duration_);
            // The cap avoids converting a double too large for int. With duration 2, active 5
            // gives pass 2 and progress (5 - 4) / 2 = 0.5.
            loop = passes >= std::numeric_limits<int>::max() ? std::numeric_limits<int>::max() - 1
                                                              : static_cast<int>(passes);
            progress = (active - passes * duration_) / duration_;
            done = false;
        }
    } else if (loops_ > 0) {
        loop = loops_ - 1;
    }

    if (loop != loop_) {
        const int from = loop_;
        loop_ = loop;
        loopChanged(from, loop, forward);
        if (!isActive()) return;
    }
    // Odd passes run backwards: with two yoyo loops the last pass is 1, so the tween ends at its
    // start value.
    if (loopType_ == LoopType::Yoyo && (loop & 1)) progress = 1.0 - progress;
    apply(engine::ease(ease_, static_cast<float>(progress)), forward);
    // A sequence's apply runs its children's callbacks, which may end this one.
    if (!isActive()) return;
    // Playing backwards never finishes a tween, so onComplete_ stays silent then.
    if (done && forward) finish();
}

void Tween::finish() {
    finished_ = true;
    if (onComplete_) onComplete_();
}

} // namespace engine
