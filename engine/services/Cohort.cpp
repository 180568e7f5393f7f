/*
 * Answers which cohort applies by looking first at an optional value kept for the whole process
 * and reading the store only when that is unset.
 */
#include "engine/services/Cohort.h"

#include "engine/storage/KeyValueStore.h"

namespace engine {
namespace {
// A function-local static is built at first use, so callers need not care about initialization
// order.
std::optional<std::string>& explicitCohort() {
    static std::optional<std::string> value;
    return value;
}
} // namespace

void Cohort::setExplicit(std::string_view name) { explicitCohort() = std::string(name); }

void Cohort::clearExplicit() { explicitCohort().reset(); }

const std::optional<std::string>& Cohort::explicitValue() { return explicitCohort(); }

std::string Cohort::query() {
    if (explicitCohort()) return *explicitCohort();
    return KeyValueStore::global().getString(storeKey, "");
}

std::string Cohort::query(const KeyValueStore& store) {
    if (explicitCohort()) return *explicitCohort();
    return store.getString(storeKey, "");
}

} // namespace engine
