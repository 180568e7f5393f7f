#pragma once
// Named animation parameters (floats, bools, triggers). Game code sets them; the renderer's
// procedural animation reads them (walk by "speed", "inAir", triggers "Stab", "Impact").
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

#include "engine/runtime/Component.h"

namespace engine {

class Animator : public Component {
    ENGINE_COMPONENT(Animator)
public:
    float speed = 1.0f;  // playback rate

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

private:
    std::unordered_map<std::string, float> floats_;
    std::unordered_map<std::string, bool> bools_;
    std::unordered_set<std::string> triggers_;
};

} // namespace engine
