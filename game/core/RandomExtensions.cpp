#include "game/core/RandomExtensions.h"

#include <cmath>
#include <sstream>
#include <string>

#include "engine/runtime/Log.h"

namespace game::RandomExtensions {

namespace {

float checkedTotal(std::size_t choiceCount, std::span<const float> frequencies) {
    if (choiceCount == 0 || frequencies.empty() || choiceCount != frequencies.size())
        throw RandomPickError("unmatched item/frequency pairs.");
    float total = 0.0f;
    for (float f : frequencies) {
        if (!std::isfinite(f) || f < 0.0f)
            throw RandomPickError("RandomPick: frequencies must be finite and not negative.");
        total += f;
    }
    if (!(total > 0.0f)) throw RandomPickError("RandomPick: all frequencies are 0.");
    return total;
}

} // namespace

std::size_t PickIndex(std::size_t choiceCount, std::span<const float> frequencies, float r) {
    checkedTotal(choiceCount, frequencies);

    // The first positive frequency is the choice the walk would reach for the smallest
    // positive r; the plain walk would stop before the first choice at r = 0.
    if (!(r > 0.0f)) {
        std::size_t i = 0;
        while (frequencies[i] <= 0.0f) ++i;   // a positive one exists: total > 0
        return i;
    }

    float sum = 0.0f;
    std::size_t index = 0;
    while (r > sum) {
        if (index == frequencies.size()) {
            std::ostringstream line;
            line << "RandomPick inconsistency: " << r << "/" << sum << " -> " << index;
            engine::Log::error(line.str());
            throw RandomPickError(line.str());
        }
        sum += frequencies[index];
        ++index;
    }
    return index - 1;
}

std::size_t WeightedIndex(std::size_t choiceCount, std::span<const float> frequencies) {
    const float total = checkedTotal(choiceCount, frequencies);
    return PickIndex(choiceCount, frequencies, engine::Random::global().range(0.0f, total));
}

} // namespace game::RandomExtensions
