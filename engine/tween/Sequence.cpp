#include "engine/tween/Sequence.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/runtime/Log.h"
#include "engine/tween/TweenSystem.h"

namespace engine {
namespace {
constexpr double kEnd = std::numeric_limits<double>::infinity();
}

Sequence::Sequence(TweenSystem& system, Tracked* target) : TypedTween<Sequence>(target, 0.0f), system_(system) {}

Sequence::~Sequence() = default;

bool Sequence::canTake(const Tween& tween) const {
    if (started()) {
        Log::warning("[Tween] a sequence cannot take tweens once it has started");
        return false;
    }
    if (tween.started() || tween.inSequence()) {
        Log::warning("[Tween] a tween that has started or is in a sequence cannot be added to one");
        return false;
    }
    if (!std::isfinite(tween.totalDuration())) {
        Log::warning("[Tween] an endless tween cannot be added to a sequence");
        return false;
    }
    // A sequence inside itself would own itself.
    for (const Tween* t = this; t; t = t->parent_)
        if (t == &tween) {
            Log::warning("[Tween] a sequence cannot be added to itself");
            return false;
        }
    return true;
}

bool Sequence::place(double time, std::unique_ptr<Tween> tween) {
    if (!tween) return false;
    time = std::max(0.0, time);
    tween->parent_ = this;
    const double end = time + tween->totalDuration();
    auto at = std::upper_bound(children_.begin(), children_.end(), time,
                               [](double t, const Child& c) { return t < c.start; });
    children_.insert(at, Child{std::move(tween), time});
    lastStart_ = time;
    end_ = std::max(end_, end);
    setDuration(static_cast<float>(end_));
    return true;
}

Sequence& Sequence::insert(float time, Tween& tween) {
    if (!canTake(tween)) return *this;
    if (!place(time, system_.release(tween))) Log::warning("[Tween] a sequence can only take tweens of its own system");
    return *this;
}

Sequence& Sequence::append(Tween& tween) { return insert(static_cast<float>(end_), tween); }

Sequence& Sequence::join(Tween& tween) { return insert(static_cast<float>(lastStart_), tween); }

Sequence& Sequence::appendInterval(float seconds) {
    if (!started()) {
        end_ += std::max(0.0f, seconds);
        setDuration(static_cast<float>(end_));
    }
    return *this;
}

Sequence& Sequence::insertCallback(float time, std::function<void()> action) {
    if (started()) return *this;
    auto call = std::make_unique<Tween>();
    call->onComplete(std::move(action));
    place(time, std::move(call));
    return *this;
}

Sequence& Sequence::appendCallback(std::function<void()> action) {
    return insertCallback(static_cast<float>(end_), std::move(action));
}

void Sequence::refreshDuration() {
    // Options of children set after placing them may have changed their lengths.
    for (const Child& c : children_) end_ = std::max(end_, c.start + c.tween->totalDuration());
    setDuration(static_cast<float>(end_));
}

void Sequence::begin() {
    refreshDuration();
    position_ = 0.0;
}

void Sequence::apply(float eased, bool forward) {
    // The end is played to as "everything done": end - start may round below a child's length.
    playTo(eased >= 1.0f ? kEnd : std::max(0.0, static_cast<double>(eased)) * end_, forward);
}

void Sequence::playTo(double time, bool forward) {
    if (time >= position_) {
        for (Child& c : children_) {
            if (c.start > time) break;
            Tween& t = *c.tween;
            if (t.killed_ || t.finished_) continue;
            t.goTo(time - c.start, forward);
            if (!isActive()) return;  // a child's callback ended the sequence
        }
    } else {
        // Backwards (a yoyo pass): silently, latest first, only children it passes over.
        for (auto it = children_.rbegin(); it != children_.rend(); ++it) {
            Tween& t = *it->tween;
            if (t.killed_ || !t.started_ || it->start + t.totalDuration() < time) continue;
            t.finished_ = false;  // it will complete again when played forwards
            t.goTo(time - it->start, false);
        }
    }
    position_ = std::min(time, end_);
}

void Sequence::loopChanged(int from, int to, bool forward) {
    if (to < from || !forward) return;
    // Finish the pass that ended (its last children may not have been reached yet).
    const bool backwardsPass = loopType() == LoopType::Yoyo && (from & 1);
    playTo(backwardsPass ? 0.0 : kEnd, !backwardsPass);
    if (!isActive() || loopType() == LoopType::Yoyo) return;
    // Restart: every child back to its start value, latest first, to play again.
    for (auto it = children_.rbegin(); it != children_.rend(); ++it) {
        Tween& t = *it->tween;
        if (t.killed_ || !t.started_) continue;
        t.finished_ = false;
        t.goTo(0.0, false);
        t.loop_ = 0;
    }
    position_ = 0.0;
}

} // namespace engine
