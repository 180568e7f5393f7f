#include "engine/render/MeshHolder.h"

#include "engine/assets/ComponentRegistry.h"

namespace engine {

ENGINE_REGISTER_COMPONENT(MeshHolder, [](FieldTable<MeshHolder>& t) { t.field("mesh", &MeshHolder::mesh); });

} // namespace engine
