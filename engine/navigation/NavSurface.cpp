#include "engine/navigation/NavSurface.h"

#include "engine/assets/ComponentRegistry.h"

namespace engine {

ENGINE_REGISTER_COMPONENT(NavSurface, [](FieldTable<NavSurface>&) {});

} // namespace engine
