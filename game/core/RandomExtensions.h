#pragma once
// Random picks from sequences on the engine's global generator.
#include <cstddef>
#include <initializer_list>
#include <iterator>
#include <ranges>
#include <span>

#include "engine/runtime/Random.h"
#include "game/core/RandomPickError.h"

namespace game::RandomExtensions {

// The element at a random index in [0, count), or the element type's empty value
// (T{}, the zero vector for positions) when there are no choices.
template <std::ranges::forward_range R>
std::ranges::range_value_t<R> RandomPick(const R& choices) {
    const auto count = std::distance(std::ranges::begin(choices), std::ranges::end(choices));
    if (count <= 0) return {};
    const auto index = engine::Random::global().range(0, static_cast<int32_t>(count));
    return *std::ranges::next(std::ranges::begin(choices), index);
}

template <typename T>
T RandomPick(std::initializer_list<T> choices) {
    return RandomPick(std::span<const T>(choices.begin(), choices.size()));
}

// The walk of the weighted pick for a given draw r in [0, total]: the index of the first
// choice whose running sum of frequencies reaches r. r = 0 gives the first choice with a
// positive frequency. Throws RandomPickError:
// - "unmatched item/frequency pairs." when there are no choices, no frequencies or their
//   counts differ;
// - when a frequency is negative or not finite, or all of them are 0;
// - when r lies above the total; it then also logs
//   "RandomPick inconsistency: {r}/{running sum} -> {index}".
std::size_t PickIndex(std::size_t choiceCount, std::span<const float> frequencies, float r);

// A choice drawn with probability proportional to its frequency; a frequency of 0 is
// never picked. Failures as for PickIndex.
std::size_t WeightedIndex(std::size_t choiceCount, std::span<const float> frequencies);

template <std::ranges::forward_range R>
std::ranges::range_value_t<R> RandomPick(const R& choices, std::span<const float> frequencies) {
    const auto count = std::distance(std::ranges::begin(choices), std::ranges::end(choices));
    const std::size_t index = WeightedIndex(static_cast<std::size_t>(count), frequencies);
    return *std::ranges::next(std::ranges::begin(choices),
                              static_cast<std::ranges::range_difference_t<R>>(index));
}

template <std::ranges::forward_range R>
std::ranges::range_value_t<R> RandomPick(const R& choices, std::initializer_list<float> frequencies) {
    return RandomPick(choices, std::span<const float>(frequencies.begin(), frequencies.size()));
}

template <typename T>
T RandomPick(std::initializer_list<T> choices, std::initializer_list<float> frequencies) {
    return RandomPick(std::span<const T>(choices.begin(), choices.size()),
                      std::span<const float>(frequencies.begin(), frequencies.size()));
}

} // namespace game::RandomExtensions
