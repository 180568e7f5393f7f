/*
 * Registers the tuning values, with ranges for the rates, and lets a change be applied to the
 * followers without waiting for them to ease there.
 */
#include "game/ui/FollowerConfig.h"

#include "engine/assets/ComponentRegistry.h"
#include "engine/runtime/World.h"
#include "game/ui/Follower.h"

namespace game {

ENGINE_REGISTER_COMPONENT(FollowerConfig, [](engine::FieldTable<FollowerConfig>& t) {
    t.field("movementSpeed", &FollowerConfig::movementSpeed).range(0, 1000);
    t.field("positionOffset", &FollowerConfig::positionOffset);
    t.field("movementIsRelative", &FollowerConfig::movementIsRelative);
    t.field("multiplyByDistance", &FollowerConfig::multiplyByDistance);
    t.field("rotationSpeed", &FollowerConfig::rotationSpeed).range(0, 1000);
    t.field("rotationOffset", &FollowerConfig::rotationOffset);
    t.field("rotationIsRelative", &FollowerConfig::rotationIsRelative);
    // Follower scales this by 0.05 and clamps the result to 1, so 20 already starts and stops it
    // in a single update.
    t.field("dynamicSpeed", &FollowerConfig::dynamicSpeed).range(0, 20);
    t.field("transformLocally", &FollowerConfig::transformLocally);
    t.action("Synchronize", &FollowerConfig::Synchronize);
});

void FollowerConfig::Synchronize() {
    // The config keeps no list of its users, so the world is searched and followers pointing at
    // another config are skipped.
    for (Follower* f : world().findComponents<Follower>())
        if (f->config.get() == this) f->ApplyTransform();
}

} // namespace game
