#pragma once
// A tween whose timeline holds other tweens, each placed at a time. The sequence owns them:
// killing it kills them, and they are not found by the system's kill(target) (give the
// sequence the target instead). Children start (take their start value) when the timeline
// reaches them, in order of their place, so a later tween of the same property goes on from
// where an earlier one ended. Build it in the frame it is made; it cannot change once started.
#include <functional>
#include <memory>
#include <vector>

#include "engine/tween/TypedTween.h"

namespace engine {

class TweenSystem;

class Sequence : public TypedTween<Sequence> {
public:
    Sequence(TweenSystem& system, Tracked* target);
    ~Sequence() override;

    // After everything placed so far.
    Sequence& append(Tween& tween);
    // At the same time as the tween placed last.
    Sequence& join(Tween& tween);
    Sequence& insert(float time, Tween& tween);
    Sequence& appendInterval(float seconds);
    Sequence& appendCallback(std::function<void()> action);
    Sequence& insertCallback(float time, std::function<void()> action);

    size_t childCount() const { return children_.size(); }
    // The end of the last thing placed on the timeline.
    double timelineEnd() const { return end_; }

protected:
    void begin() override;
    void apply(float eased, bool forward) override;
    void loopChanged(int from, int to, bool forward) override;

private:
    struct Child {
        std::unique_ptr<Tween> tween;
        double start;
    };

    bool place(double time, std::unique_ptr<Tween> tween);
    bool canTake(const Tween& tween) const;
    void playTo(double time, bool forward);
    void refreshDuration();

    TweenSystem& system_;
    std::vector<Child> children_;  // by start time, then by order of placing
    double end_ = 0.0;
    double lastStart_ = 0.0;
    double position_ = 0.0;  // timeline time last played to
};

} // namespace engine
