#include "engine/canvas/CanvasGraphic.h"

#include "engine/canvas/RectTransform.h"

namespace engine {

RectTransform* CanvasGraphic::rectTransform() const { return getComponent<RectTransform>(); }

} // namespace engine
