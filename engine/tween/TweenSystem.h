#pragma once
// Runs every tween of a world, in game time, from the frame loop's system update (after the
// components' onUpdate): a tween made in a frame before that plays its first step in the same
// frame; one made in a tween callback plays from the next frame.
//
// The calls below make a tween and return it for its options; it plays without further ado.
// Callbacks may freely make, kill or complete tweens (of the same target, too).
#include <functional>
#include <memory>
#include <type_traits>
#include <vector>

#include <glm/gtc/quaternion.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include "engine/runtime/World.h"
#include "engine/tween/JumpTween.h"
#include "engine/tween/PunchTween.h"
#include "engine/tween/Sequence.h"
#include "engine/tween/TweenHandle.h"
#include "engine/tween/ValueTween.h"

namespace engine {

class TweenSystem : public WorldSystem {
public:
    TweenSystem();
    ~TweenSystem() override;

    // The world's tween system, added on first use.
    static TweenSystem& of(World& world);

    // Any value through a getter and a setter; T is float, vec2, vec3, vec4 or quat.
    template <class T>
    ValueTween<T>& to(Tracked* target, std::type_identity_t<std::function<T()>> getter,
                      std::type_identity_t<std::function<void(const T&)>> setter, const T& end, float duration) {
        return add(std::make_unique<ValueTween<T>>(target, std::move(getter), std::move(setter), end, duration));
    }

    // Transform tweens; the object is the target.
    ValueTween<glm::vec3>& move(SceneObject& object, const glm::vec3& end, float duration);
    ValueTween<glm::vec3>& moveLocal(SceneObject& object, const glm::vec3& end, float duration);
    ValueTween<float>& moveY(SceneObject& object, float end, float duration);
    ValueTween<float>& moveLocalY(SceneObject& object, float end, float duration);
    ValueTween<glm::vec3>& scale(SceneObject& object, const glm::vec3& end, float duration);  // local scale
    ValueTween<glm::vec3>& scale(SceneObject& object, float end, float duration);             // uniform
    ValueTween<float>& scaleY(SceneObject& object, float end, float duration);
    // By quaternion, the shortest way.
    ValueTween<glm::quat>& rotate(SceneObject& object, const glm::quat& end, float duration);
    ValueTween<glm::quat>& rotateLocal(SceneObject& object, const glm::quat& end, float duration);
    // By Euler angles in degrees, blended as numbers: 0 to 720 about Y turns twice. The start
    // is the current rotation's angles, each in [0, 360).
    ValueTween<glm::vec3>& rotateEuler(SceneObject& object, const glm::vec3& endDegrees, float duration);
    ValueTween<glm::vec3>& rotateLocalEuler(SceneObject& object, const glm::vec3& endDegrees, float duration);

    // Colour, alpha and anchored position of things the tween system does not know.
    ValueTween<glm::vec4>& color(Tracked* target, std::function<glm::vec4()> getter,
                                 std::function<void(const glm::vec4&)> setter, const glm::vec4& end, float duration);
    // The alpha of a colour, leaving its other channels as they are at each step.
    ValueTween<float>& fade(Tracked* target, std::function<glm::vec4()> getColor,
                            std::function<void(const glm::vec4&)> setColor, float alpha, float duration);
    ValueTween<glm::vec2>& anchorPosition(Tracked* target, std::function<glm::vec2()> getter,
                                          std::function<void(const glm::vec2&)> setter, const glm::vec2& end,
                                          float duration);

    // A jump is a sequence (target: the object), so other tweens can be inserted beside it.
    Sequence& jump(SceneObject& object, const glm::vec3& end, float height, int count, float duration);
    Sequence& jumpLocal(SceneObject& object, const glm::vec3& end, float height, int count, float duration);

    PunchTween& punchPosition(SceneObject& object, const glm::vec3& punch, float duration, int vibrato = 10,
                              float elasticity = 1.0f);
    PunchTween& punchScale(SceneObject& object, const glm::vec3& punch, float duration, int vibrato = 10,
                           float elasticity = 1.0f);
    PunchTween& punchRotation(SceneObject& object, const glm::vec3& punchDegrees, float duration, int vibrato = 10,
                              float elasticity = 1.0f);

    Sequence& sequence(Tracked* target = nullptr);

    // Control of the tweens this system runs (children of sequences go with their sequence).
    // kill: stops them where they are, no callbacks; with complete they first jump to their
    // end values and call back. Both return how many tweens they ended.
    int kill(const Tracked* target, bool complete = false);
    int complete(const Tracked* target);
    int killById(int id, bool complete = false);
    int completeById(int id);
    int killAll(bool complete = false);
    bool isTweening(const Tracked* target) const;
    // Tweens still to play (not completed, killed or orphaned).
    size_t activeCount() const;

    void update(World& world) override;

    // Hands a tween it runs over to a sequence; null if it does not run it.
    std::unique_ptr<Tween> release(Tween& tween);

private:
    template <class T> T& add(std::unique_ptr<T> tween) {
        T& ref = *tween;
        (updating_ ? pending_ : tweens_).push_back({std::move(tween), ref.target()});
        return ref;
    }
    template <class Match> int endWhere(Match match, bool complete);
    Sequence& makeJump(SceneObject& object, const glm::vec3& end, float height, int count, float duration, bool local);
    PunchTween& makePunch(SceneObject& object, PunchTween::Property property, const glm::vec3& punch, float duration,
                          int vibrato, float elasticity);

    // A tween with the target it was made for: killing a target's tweens scans these
    // pointers rather than every tween (an object that appears or goes kills its own).
    struct Entry {
        std::unique_ptr<Tween> tween;
        const Tracked* target;
    };
    // Null entries are tweens handed to a sequence while the list was being walked.
    std::vector<Entry> tweens_;
    std::vector<Entry> pending_;  // made during update; join after it
    bool updating_ = false;
    int walking_ = 0;  // walks of tweens_ in progress: entries may not move meanwhile
};

} // namespace engine
