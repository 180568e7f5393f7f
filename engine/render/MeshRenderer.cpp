#include "engine/render/MeshRenderer.h"

#include "engine/assets/ComponentRegistry.h"

namespace engine {

ENGINE_REGISTER_COMPONENT(MeshRenderer, [](FieldTable<MeshRenderer>& t) {
    t.field("castShadows", &MeshRenderer::castShadows);
});

} // namespace engine
