#include "engine/render/Animator.h"

#include "engine/assets/ComponentRegistry.h"

namespace engine {

ENGINE_REGISTER_COMPONENT(Animator, [](FieldTable<Animator>& t) { t.field("speed", &Animator::speed).atLeast(0); });

} // namespace engine
