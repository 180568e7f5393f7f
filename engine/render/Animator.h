#pragma once
// Named animation parameters (floats, bools, triggers) and the simple procedural animation
// they drive on a rig of child transforms: a walk (body bob, legs and arms swinging) by the
// float "speed", an arm thrust on the trigger "Stab", a flinch on "Impact", and held poses
// for the bools "inAir" and "sailing". Which children move and how far is data, so any
// model with joints of those names animates; missing joints are simply left alone.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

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

    void setFloat(std::string_view name, float value) { slot(FloatParam, name) = value; }
    float getFloat(std::string_view name) const {
        const Param* p = find(FloatParam, name);
        return p ? p->value : 0.0f;
    }
    void setBool(std::string_view name, bool value) { slot(BoolParam, name) = value ? 1.0f : 0.0f; }
    bool getBool(std::string_view name) const {
        const Param* p = find(BoolParam, name);
        return p && p->value != 0.0f;
    }
    void setTrigger(std::string_view name) { slot(TriggerParam, name) = 1.0f; }
    void resetTrigger(std::string_view name) { consumeTrigger(name); }
    bool isTriggerSet(std::string_view name) const {
        const Param* p = find(TriggerParam, name);
        return p && p->value != 0.0f;
    }
    // Reads and clears a trigger (what the animation side does when it reacts to one).
    bool consumeTrigger(std::string_view name) {
        Param* p = const_cast<Param*>(find(TriggerParam, name));
        if (!p || p->value == 0.0f) return false;
        p->value = 0.0f;
        return true;
    }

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

    // A rig has a handful of parameters, set and read every frame: a short list searched by
    // name costs less than hashing a string each time, and the first few live inside the
    // component, so a read costs no trip to memory of its own. Bools and triggers hold 0 or 1.
    enum Kind : uint8_t { FloatParam, BoolParam, TriggerParam };
    struct Param {
        std::string name;
        float value = 0.0f;
        Kind kind = FloatParam;
    };
    static constexpr size_t kInlineParams = 6;
    const Param* find(Kind kind, std::string_view name) const {
        for (size_t i = 0; i < paramCount_; ++i)
            if (params_[i].kind == kind && params_[i].name == name) return &params_[i];
        for (const Param& p : moreParams_)
            if (p.kind == kind && p.name == name) return &p;
        return nullptr;
    }
    float& slot(Kind kind, std::string_view name) {
        if (const Param* p = find(kind, name)) return const_cast<Param*>(p)->value;
        Param& p = paramCount_ < kInlineParams ? params_[paramCount_++] : moreParams_.emplace_back();
        p.name = std::string(name);
        p.kind = kind;
        return p.value;
    }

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
    uint8_t paramCount_ = 0;
    std::array<Param, kInlineParams> params_{};
    std::vector<Param> moreParams_;
};

} // namespace engine
