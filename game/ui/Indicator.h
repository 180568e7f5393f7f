#pragma once
// A two-state lamp: its renderer shows the `on` or the `off` colour. Off when created.
#include <glm/vec4.hpp>

#include "engine/render/Material.h"
#include "engine/runtime/Component.h"
#include "engine/runtime/Ref.h"

namespace engine {
class MeshRenderer;
}

namespace game {

class Indicator : public engine::Component {
    ENGINE_COMPONENT(Indicator)
public:
    enum class Status { On = 0, Off = 1 };

    // Level data gives the two looks as colours; each becomes a material of its own.
    glm::vec4 onColor{0.3f, 1.0f, 0.3f, 1.0f};
    glm::vec4 offColor{0.3f, 0.3f, 0.3f, 1.0f};
    engine::MaterialPtr on, off;
    engine::Ref<engine::MeshRenderer> meshRenderer;

    void status(Status s);
    Status status() const { return status_; }

protected:
    void onCreate() override;

private:
    Status status_ = Status::Off;
};

} // namespace game
