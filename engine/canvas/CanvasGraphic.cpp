/*
 * Finds a graphic's rectangle by a component lookup on each call, without caching it.
 */
#include "engine/canvas/CanvasGraphic.h"

#include "engine/canvas/RectTransform.h"
#include "engine/runtime/SceneObject.h"

namespace engine {

RectTransform* CanvasGraphic::rectTransform() const { return getComponent<RectTransform>(); }

} // namespace engine
