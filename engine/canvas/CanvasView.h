#pragma once
// A window in the interface onto a small stage of 3D objects (a model turning on a panel):
// the stage's camera draws the models under `stage` into this element's rectangle, over the
// interface. The world's own picture leaves the stage out, so the stage may stand anywhere.
// The camera is best left disabled, so it never becomes the world's main camera.
#include <vector>

#include <glm/vec2.hpp>

#include "engine/runtime/Component.h"
#include "engine/runtime/Ref.h"

namespace engine {

class Camera;
class SceneObject;
class World;

class CanvasView : public Component {
    ENGINE_COMPONENT(CanvasView)
public:
    Ref<Camera> camera;
    Ref<SceneObject> stage;

    // The views to draw now: active, enabled, with a camera and a stage.
    static std::vector<CanvasView*> shown(const World& world);
    // This element's rectangle on a target of `target` pixels (y up); false when nothing of
    // it shows (its canvas is off, or it or a parent is folded to no size).
    bool placement(glm::vec2 target, const Camera* worldCamera, glm::vec2& min, glm::vec2& max) const;
};

} // namespace engine
