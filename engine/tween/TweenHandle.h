#pragma once
// What to keep of a tween across frames: reads as inactive once the tween has completed, been
// killed, lost its target or been deleted.
#include "engine/runtime/Ref.h"
#include "engine/tween/Tween.h"

namespace engine {

class TweenHandle {
public:
    TweenHandle() = default;
    TweenHandle(Tween& tween) : ref_(&tween) {}  // NOLINT: made from the tween a call returns

    bool isActive() const {
        Tween* t = ref_.get();
        return t && t->isActive();
    }
    explicit operator bool() const { return isActive(); }
    // The tween for this call only, or null once it is gone.
    Tween* get() const { return ref_.get(); }

    void kill(bool complete = false) {
        if (Tween* t = ref_.get()) t->kill(complete);
        ref_.reset();
    }
    void complete() {
        if (Tween* t = ref_.get()) t->complete();
    }

private:
    Ref<Tween> ref_;
};

} // namespace engine
