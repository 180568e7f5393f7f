#pragma once
// The test cohort the player belongs to: the value set for this run (--cohort NAME), else the
// text stored under storeKey, else the empty text (no cohort). How cohorts are assigned is not
// the game's business; only their names mean something to it.
#include <optional>
#include <string>
#include <string_view>

namespace engine {

class KeyValueStore;

class Cohort {
public:
    static constexpr const char* storeKey = "Services.Cohort";

    // An explicit value wins over the store, even the empty text (forces "no cohort").
    static void setExplicit(std::string_view name);
    static void clearExplicit();
    static const std::optional<std::string>& explicitValue();

    // Asks KeyValueStore::global() only when no explicit value is set.
    static std::string query();
    static std::string query(const KeyValueStore& store);
};

} // namespace engine
