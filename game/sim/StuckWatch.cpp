/*
 * Remembers one spot per kingdom, keyed by its object's name, and on each call compares the king's
 * position with it. Leaving the spot starts a new spell there; staying too long logs a warning and
 * raises the count once.
 */
#include "game/sim/StuckWatch.h"

#include <cstdio>

#include <glm/geometric.hpp>

#include "engine/runtime/Log.h"
#include "engine/runtime/SceneObject.h"
#include "game/units/King.h"
#include "game/units/Kingdom.h"
#include "game/units/Kingdoms.h"

namespace game {

void StuckWatch::Observe(double now) {
    for (const auto& ref : Kingdoms::All()) {
        const Kingdom* k = ref.get();
        if (!k || !k->enabled() || !k->king) continue;
        const glm::vec3 at = k->king->position();
        Spot& spot = spots_[k->object().name()];
        glm::vec3 moved = at - spot.at;
        moved.y = 0.0f;
        // The distance is taken from where the spell began, not from the last call, so a slow but
        // steady king does get away while one circling within reach does not. Height is ignored.
        if (!spot.seen || glm::length(moved) > reach) {
            spot = {at, now, false, true};
            continue;
        }
        if (spot.reported || now - spot.since < patience) continue;
        spot.reported = true;
        ++stuck_;
        char text[160];
        std::snprintf(text, sizeof text, "[Autoplay] Stuck king: %s at (%.2f, %.2f) for %.0f s", k->object().name().c_str(),
                      at.x, at.z, now - spot.since);
        engine::Log::warning(text);
    }
}

} // namespace game
