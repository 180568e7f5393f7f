#include "engine/render/LineRenderer.h"

#include "engine/assets/ComponentRegistry.h"

namespace engine {

ENGINE_REGISTER_COMPONENT(LineRenderer, [](FieldTable<LineRenderer>& t) {
    t.field("width", &LineRenderer::width).range(0, 10);
});

void LineRenderer::truncate(int count) {
    if (count < 0) count = 0;
    if (static_cast<size_t>(count) < positions.size()) positions.resize(static_cast<size_t>(count));
}

} // namespace engine
