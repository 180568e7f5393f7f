#include "engine/render/TrailRenderer.h"

#include "engine/assets/ComponentRegistry.h"

namespace engine {

ENGINE_REGISTER_COMPONENT(TrailRenderer, [](FieldTable<TrailRenderer>& t) {
    t.field("time", &TrailRenderer::time).atLeast(0);
    t.field("width", &TrailRenderer::width).range(0, 10);
});

} // namespace engine
