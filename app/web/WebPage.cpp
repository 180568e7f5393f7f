#include "web/WebPage.h"

#include <emscripten.h>

#include "engine/runtime/Log.h"
#include "engine/runtime/World.h"
#include "engine/storage/KeyValueStore.h"
#include "game/flow/Loader.h"
#include "game/progression/Me.h"
#include "game/ui/StartScreen.h"
#include "game/ui/TapButton.h"
#include "game/ui/UI.h"
#include "game/units/King.h"
#include "game/units/Kingdom.h"

namespace web::WebPage {

void fail(const std::string& message) {
    engine::Log::error("[Web] " + message);
    EM_ASM({ if (Module.crownFail) Module.crownFail(UTF8ToString($0)); }, message.c_str());
}

void watchStore() {
    engine::KeyValueStore::setDurableHook([](const std::filesystem::path&) {
        EM_ASM({ if (Module.crownPersist) Module.crownPersist(); });
    });
    // The page mounted the profile folder on the browser's storage before the game began; a
    // refusal left it in memory only.
    if (EM_ASM_INT({ return Module.crownStoreRefused ? 1 : 0; }))
        engine::Log::warning("[Store] the browser refused its storage (private mode or no space): "
                             "playing on, but progress will not outlast this page");
}

void publish(engine::World& world) {
    const int64_t frame = world.time().frameCount;
    const game::Me* me = game::Me::me();
    const int gold = me ? me->gold() : -1;
    const double area = me ? me->stats.area : 0.0;
    static int level = 0;
    if (frame % 30 == 1 || level == 0)
        level = engine::KeyValueStore::global().getInt(game::Loader::defaultLevelStoreKey, 1);
    // Where the player's king stands on the ground (x, z), for tools that steer it.
    const game::Kingdom* kingdom = me ? me->kingdom.get() : nullptr;
    const game::King* king = kingdom ? kingdom->king.get() : nullptr;
    const glm::vec3 at = king ? king->transform().position() : glm::vec3(0.0f);
    // The start button's centre while it takes taps: screen pixels from the middle, y up.
    const game::UI* ui = game::UI::appearance();
    const game::StartScreen* starter = ui ? ui->starter.get() : nullptr;
    const game::TapButton* start = starter ? starter->button.get() : nullptr;
    const bool startShown = start && start->isActiveAndEnabled() && !start->hitBox.empty();
    const glm::vec2 startAt = startShown ? start->hitBox.center() : glm::vec2(0.0f);
    EM_ASM({
        if (Module.crownStatus)
            Module.crownStatus($0, $1, $2, $3, $4 ? [$5, $6] : null, $7 ? [$8, $9] : null);
    }, double(frame), gold, area, level, king != nullptr, at.x, at.z, startShown, startAt.x, startAt.y);
}

}  // namespace web::WebPage
