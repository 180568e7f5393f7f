/*
 * Keeps one process-wide record of feedback requests: play raises the counter of a kind and
 * remembers it as the latest, the query methods read the record, and reset replaces it whole.
 */
#include "engine/services/Haptics.h"

#include <array>

namespace engine {
namespace {
struct Record {
    std::array<int64_t, Haptics::feedbackCount> counts{};
    std::optional<Haptics::Feedback> last;
};
Record& record() {
    static Record r;
    return r;
}
int indexOf(Haptics::Feedback kind) { return static_cast<int>(kind); }
} // namespace

void Haptics::play(Feedback kind) {
    const int i = indexOf(kind);
    // A value cast from outside the enum is ignored, so it neither indexes past the counters nor
    // changes last().
    if (i < 0 || i >= feedbackCount) return;
    ++record().counts[i];
    record().last = kind;
}

int64_t Haptics::count(Feedback kind) {
    const int i = indexOf(kind);
    return i >= 0 && i < feedbackCount ? record().counts[i] : 0;
}

int64_t Haptics::total() {
    int64_t sum = 0;
    for (int64_t n : record().counts) sum += n;
    return sum;
}

std::optional<Haptics::Feedback> Haptics::last() { return record().last; }

void Haptics::reset() { record() = Record{}; }

const char* Haptics::name(Feedback kind) {
    // The enum value is the index, so the order must follow the enum: Light is 3 and gives
    // "light".
    static constexpr const char* names[feedbackCount] = {"success", "warning", "error",  "light",    "medium",
                                                         "heavy",   "soft",    "rigid", "selection"};
    const int i = indexOf(kind);
    return i >= 0 && i < feedbackCount ? names[i] : "unknown";
}

} // namespace engine
