#include "engine/render/MeshHolder.h"

#include "engine/assets/ComponentRegistry.h"

namespace engine {

// Every coordinate of a held mesh: outlines in world units, kept where floats stay precise
// and grids laid over them (spawning, navigation) stay small.
ENGINE_REGISTER_COMPONENT(MeshHolder, [](FieldTable<MeshHolder>& t) {
    t.field("mesh", &MeshHolder::mesh).range(-MeshHolder::kMaxCoordinate, MeshHolder::kMaxCoordinate);
});

} // namespace engine
