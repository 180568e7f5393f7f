#pragma once
// The tween options again, returning the concrete tween type, so that a chain of options can
// go on with that type's own ones: move(...).setEase(Ease::OutSine).setFrom(p).
#include "engine/tween/Tween.h"

namespace engine {

template <class Self>
class TypedTween : public Tween {
public:
    using Tween::Tween;

    Self& setDelay(float seconds) { return self(Tween::setDelay(seconds)); }
    Self& setEase(Ease curve) { return self(Tween::setEase(curve)); }
    Self& setLoops(int count, LoopType type = LoopType::Restart) { return self(Tween::setLoops(count, type)); }
    Self& setId(int id) { return self(Tween::setId(id)); }
    Self& onStart(std::function<void()> action) { return self(Tween::onStart(std::move(action))); }
    Self& onComplete(std::function<void()> action) { return self(Tween::onComplete(std::move(action))); }

private:
    Self& self(Tween&) { return static_cast<Self&>(*this); }
};

} // namespace engine
