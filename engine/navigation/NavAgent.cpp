#include "engine/navigation/NavAgent.h"

#include "engine/assets/ComponentRegistry.h"

namespace engine {

ENGINE_REGISTER_COMPONENT(NavAgent, [](FieldTable<NavAgent>& t) {
    t.field("speed", &NavAgent::speed).atLeast(0);
    t.field("radius", &NavAgent::radius).atLeast(0);
    t.field("acceleration", &NavAgent::acceleration).atLeast(0);
    t.field("angularSpeed", &NavAgent::angularSpeed);
    t.field("updateRotation", &NavAgent::updateRotation);
});

} // namespace engine
