#include "game/flow/Reloader.h"

#include "engine/assets/ComponentRegistry.h"
#include "engine/input/InputState.h"
#include "engine/runtime/World.h"
#include "game/core/Channel.h"

namespace game {

ENGINE_REGISTER_COMPONENT(Reloader);

void Reloader::onUpdate() {
    if (!engine::InputState::global().keyUp(engine::InputState::Key::Space)) return;
    // As the loader does: the new scene's components subscribe afresh.
    Channel::Reset();
    world().loadScene(world().activeSceneName());
}

} // namespace game
