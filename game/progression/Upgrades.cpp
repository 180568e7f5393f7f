/*
 * Keeps an upgrade level for each unit type, either read from the key-value store or, in automatic
 * mode, derived from the level number. Load fills data_ once at creation; lookups and Set then
 * pass the type through MergeKeys, so merged types share one entry. A manual Set writes through to
 * the store at once, and Save repeats that write on request.
 */
#include "game/progression/Upgrades.h"

#include "engine/assets/ComponentRegistry.h"
#include "engine/runtime/Log.h"
#include "engine/runtime/SceneObject.h"
#include "engine/storage/KeyValueStore.h"
#include "game/flow/Loader.h"

namespace game {

ENGINE_REGISTER_COMPONENT(Upgrades, [](engine::FieldTable<Upgrades>& t) {
    t.field("types", &Upgrades::types)
        .names({{"Soldier", Unit::Type::Soldier},
                {"King", Unit::Type::King},
                {"Tower", Unit::Type::Tower},
                {"Castle", Unit::Type::Castle},
                {"Other", Unit::Type::Other}});
    t.field("isAutomatic", &Upgrades::isAutomatic);
});

namespace {
constexpr const char* kPrefix = "Upgrades.RC1.2-0.";
constexpr int32_t kDefaultLevel = 1;
}  // namespace

const char* Upgrades::TypeName(Unit::Type type) {
    switch (type) {
        case Unit::Type::Soldier: return "Soldier";
        case Unit::Type::King: return "King";
        case Unit::Type::Tower: return "Tower";
        case Unit::Type::Castle: return "Castle";
        case Unit::Type::Other: return "Other";
    }
    // Reached only by a value outside the enum.
    return "Other";
}

// An object named Blue stores its soldiers under "Upgrades.RC1.2-0.Blue.Soldier", so objects with
// the same name share their entries.
std::string Upgrades::Key(Unit::Type type) const { return keyPrefix_ + "." + TypeName(type); }

void Upgrades::onCreate() { Load(); }

void Upgrades::Load() {
    // A second load would throw away levels set since the first.
    if (loaded_) return;
    loaded_ = true;
    keyPrefix_ = kPrefix + object().name();
    values = {};
    data_ = {};
    const engine::KeyValueStore& store = engine::KeyValueStore::global();
    // Automatic levels rise every fourth level: 1 to 3 give 1, 4 gives 2 and 10 gives 3. A type
    // listed twice keeps one entry in data_ but adds to values each time, so values stays parallel
    // to types.
    for (Unit::Type type : types) {
        // Loaded under the type as listed: a listed Castle keeps an entry of its own.
        const int32_t level = isAutomatic ? Loader::Level() / 4 + 1 : store.getInt(Key(type), kDefaultLevel);
        if (Entry* e = find(type))
            e->second = level;
        else
            data_.emplace_back(type, level);
        values.push_back(level);
    }
}

Upgrades::Entry* Upgrades::find(Unit::Type type) {
    for (Entry& e : data_)
        if (e.first == type) return &e;
    return nullptr;
}

int32_t Upgrades::operator[](Unit::Type type) const {
    const Unit::Type key = MergeKeys(type);
    for (const Entry& e : data_)
        if (e.first == key) return e.second;
    // A type with no entry reads as 0, below the default of 1 that a listed type gets.
    return 0;
}

void Upgrades::Set(Unit::Type type, int32_t level) {
    const Unit::Type key = MergeKeys(type);
    if (Entry* e = find(key))
        e->second = level;
    else
        data_.emplace_back(key, level);
    // Automatic levels are recomputed at each load, so a change to them stays in memory only.
    if (!isAutomatic) Write();
}

void Upgrades::Save() {
    if (isAutomatic) return;
    engine::Log::info("[Upgrade] Saving...");
    Write();
}

bool Upgrades::Write() {
    engine::KeyValueStore& store = engine::KeyValueStore::global();
    // All entries land together or not at all.
    engine::KeyValueStore::Transaction tx(store);
    for (const Entry& e : data_)
        if (!store.setInt(Key(e.first), e.second)) return false;
    return tx.commit();
}

} // namespace game
