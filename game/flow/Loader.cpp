#include "game/flow/Loader.h"

#include <cstdint>

#include "engine/assets/ComponentRegistry.h"
#include "engine/runtime/Log.h"
#include "engine/runtime/Random.h"
#include "engine/runtime/SceneObject.h"
#include "engine/runtime/World.h"
#include "engine/storage/KeyValueStore.h"
#include "game/core/Channel.h"

namespace game {

ENGINE_REGISTER_COMPONENT(Loader, [](engine::FieldTable<Loader>& t) {
    t.field("levelStoreKey", &Loader::levelStoreKey);
    // Scene 0 is the start-up scene and must never be part of the loop.
    t.field("loopStart", &Loader::loopStart).range(1, 100000);
    t.action("Set Level", &Loader::SetLevel);
});

engine::Ref<Loader> Loader::_loader;

Loader* Loader::loader() { return _loader.get(); }

int Loader::Level() { return loader() ? loader()->levelNumber : 1; }

int Loader::Count() { return loader() ? loader()->levelCount : 1; }

int Loader::SceneIndex(int level, int count, int loopStart) {
    if (level < 1) return -1;
    if (level < count) return level;
    if (count <= loopStart || loopStart < 1) return -1;
    // 64-bit: level + 1 must not overflow for the largest saved numbers.
    const int64_t cycle = int64_t(count) - loopStart;
    return int(loopStart + (int64_t(level) - loopStart + 1) % cycle);
}

int32_t Loader::Seed(int level) {
    return int32_t(uint32_t(int64_t(level) * 47389 + 877));
}

void Loader::onCreate() {
    if (loader() && loader() != this) {
        world().destroy(this);
        return;
    }
    _loader = this;
    if (!enabled()) return;  // the open scene plays as level 1
    world().targetFrameRate = 60;
    levelCount = world().sceneCount();
    levelNumber = engine::KeyValueStore::global().getInt(levelStoreKey, 1);
    if (levelNumber < 1) {
        // A number no level has (a damaged store) would open the start-up scene or nothing.
        engine::Log::warning("saved level number " + std::to_string(levelNumber) + " is not a level; playing level 1");
        levelNumber = 1;
    }
    if (levelCount <= loopStart) {
        // The loop over scenes loopStart .. levelCount - 1 would be empty.
        _bootProblem = "the scene list holds " + std::to_string(levelCount) + " scene" + (levelCount == 1 ? "" : "s") +
                       ", but the loader's loopStart is " + std::to_string(loopStart) + ": it needs more than " +
                       std::to_string(loopStart) + " scenes";
        engine::Log::error(_bootProblem);
        return;
    }
    Reload();
}

void Loader::Reload() {
    Loader* self = loader();
    if (!self) {
        engine::Log::error("no loader to reload the level with");
        return;
    }
    Channel::Reset();
    const int level = self->levelNumber;
    const int index = SceneIndex(level, self->levelCount, self->loopStart);
    if (index < 0) {
        engine::Log::error("no scene for level " + std::to_string(level) + " among " + std::to_string(self->levelCount) +
                           " scenes looping from " + std::to_string(self->loopStart));
        return;
    }
    engine::Random::global().setSeed(Seed(level));
    self->world().loadScene(index);
}

void Loader::Next(int num) {
    Loader* self = loader();
    engine::KeyValueStore& store = engine::KeyValueStore::global();
    store.setInt(self ? self->levelStoreKey : std::string(defaultLevelStoreKey), num);
    // The level is over: what it earned goes to the disk itself, not only to the log.
    store.sync();
    if (self) self->levelNumber = num;
}

void Loader::SetLevel() {
    const int index = world().activeSceneIndex();
    engine::KeyValueStore::global().setInt(levelStoreKey, index);
    engine::Log::info("Level Set: " + std::to_string(index));
}

} // namespace game
