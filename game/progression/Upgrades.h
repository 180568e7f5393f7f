#pragma once
// A kingdom's upgrade level per unit type. A saved store (the player's) reads its levels from
// the key-value store and writes them back; an automatic store (a rival's) derives them from
// the level number and never writes. Castles share the towers' level.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "engine/runtime/Component.h"
#include "game/units/Unit.h"

namespace game {

class Upgrades : public engine::Component {
    ENGINE_COMPONENT(Upgrades)
public:
    using Entry = std::pair<Unit::Type, int32_t>;

    std::vector<Unit::Type> types;  // level data: the types held, in display order
    std::vector<int32_t> values;    // the levels loaded at creation, for inspection only
    bool isAutomatic = false;

    // "Upgrades.RC1.2-0." + the store object's name; set at creation.
    const std::string& keyPrefix() const { return keyPrefix_; }
    // The levels, in the order the entries were first added.
    const std::vector<Entry>& data() const { return data_; }

    static Unit::Type MergeKeys(Unit::Type type) { return type == Unit::Type::Castle ? Unit::Type::Tower : type; }
    static const char* TypeName(Unit::Type type);
    // "{keyPrefix}.{type name}"
    std::string Key(Unit::Type type) const;

    // The level under MergeKeys(type); 0 for a type the store does not hold.
    int32_t operator[](Unit::Type type) const;
    // Stores the level under MergeKeys(type), adding the entry if absent. A saved store
    // writes itself through at once, so a killed process keeps what was bought.
    void Set(Unit::Type type, int32_t level);
    // Writes every entry back (saved stores only).
    void Save();
    // Reads the levels, once: at creation, or earlier for a unit set up before its store
    // was created (a kingdom sets its units up as it is created).
    void Load();

    auto begin() const { return data_.begin(); }
    auto end() const { return data_.end(); }

protected:
    void onCreate() override;

private:
    Entry* find(Unit::Type type);
    bool Write();

    std::string keyPrefix_;
    bool loaded_ = false;
    std::vector<Entry> data_;
};

} // namespace game
