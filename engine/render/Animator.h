#pragma once
// Named animation parameters (floats, bools, triggers) and the simple procedural animation
// they drive on a rig of child transforms: a walk (body bob, legs and arms swinging) by the
// float "speed", an arm thrust on the trigger "Stab", a flinch on "Impact", and held poses
// for the bools "inAir" and "sailing". Which children move and how far is data, so any
// model with joints of those names animates; missing joints are simply left alone.
#include <array>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

#include "engine/runtime/Component.h"
#include "engine/runtime/Ref.h"

namespace engine {

class Transform;
class World;

class Animator : public Component {
    ENGINE_COMPONENT(Animator)
public:
    float speed = 1.0f;  // playback rate

    // The rig: the child (path from this object) whose local pose bobs, and the names of
    // its child joints. An empty rig path means this object itself.
    std::string rig;
    std::string leftLeg = "LegL", rightLeg = "LegR", leftArm = "ArmL", rightArm = "ArmR";
    // Motion settings.
    float strideRate = 2.2f;   // steps a second at "speed" 1
    float bobHeight = 0.06f;   // world units at "speed" 1
    float legSwing = 35.0f;    // degrees either way at "speed" 1
    float armSwing = 30.0f;
    float stabAngle = 80.0f;   // right arm's thrust forward
    float stabTime = 0.3f;     // seconds
    float flinchAngle = 18.0f; // the rig leans back
    float flinchTime = 0.25f;

    void setFloat(std::string_view name, float value) { floats_[std::string(name)] = value; }
    float getFloat(std::string_view name) const {
        auto it = floats_.find(std::string(name));
        return it == floats_.end() ? 0.0f : it->second;
    }
    void setBool(std::string_view name, bool value) { bools_[std::string(name)] = value; }
    bool getBool(std::string_view name) const {
        auto it = bools_.find(std::string(name));
        return it != bools_.end() && it->second;
    }
    void setTrigger(std::string_view name) { triggers_.insert(std::string(name)); }
    void resetTrigger(std::string_view name) { triggers_.erase(std::string(name)); }
    bool isTriggerSet(std::string_view name) const { return triggers_.count(std::string(name)) > 0; }
    // Reads and clears a trigger (what the animation side does when it reacts to one).
    bool consumeTrigger(std::string_view name) { return triggers_.erase(std::string(name)) > 0; }

    // Advances the procedural animation by `dt` seconds and poses the rig.
    void animate(float dt) {
        advance(dt);
        pose();
    }
    // The frame's step: the animation moves on, and the rig takes its pose only when a picture
    // is drawn (the renderer asks for it through poseAll), since nothing but the picture
    // looks at a rig's joints. A headless run of a thousand figures skips them all.
    void advance(float dt);
    // Puts the rig in the pose the last step reached, if it is not there yet.
    void pose();
    static void poseAll(World& world);
    // Time left of the stab and the flinch (0 when not playing).
    float stabLeft() const { return stab_; }
    float flinchLeft() const { return flinch_; }

protected:
    void onUpdate() override;

private:
    enum Part { Root, LegL, LegR, ArmL, ArmR, PartCount };
    struct Rest {
        Ref<SceneObject> object;
        glm::vec3 position{0.0f};
        glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
    };
    bool bind();

    std::unordered_map<std::string, float> floats_;
    std::unordered_map<std::string, bool> bools_;
    std::unordered_set<std::string> triggers_;

    std::array<Rest, PartCount> rest_{};
    bool bound_ = false;
    int bindTries_ = 0;
    float phase_ = 0.0f;   // radians of the stride
    float stab_ = 0.0f, flinch_ = 0.0f;
    float air_ = 0.0f, sail_ = 0.0f;  // 0..1 blends into the held poses
    // The pose the last step reached, in degrees about each joint's x, and the bob.
    std::array<float, PartCount> angles_{};
    float bob_ = 0.0f;
    bool posed_ = true;
};

} // namespace engine
