#pragma once
// The king's speed trails: one length for all of them, in seconds of trail lifetime.
#include <vector>

#include "engine/render/Material.h"
#include "engine/render/TrailRenderer.h"
#include "engine/runtime/Component.h"
#include "engine/runtime/Ref.h"

namespace game {

class SpeedTrail : public engine::Component {
    ENGINE_COMPONENT(SpeedTrail)
public:
    std::vector<engine::Ref<engine::TrailRenderer>> trails;

    float length() const { return _length; }
    void length(float value);
    void Repaint(const engine::MaterialPtr& m);

private:
    float _length = 0.0f;
};

} // namespace game
