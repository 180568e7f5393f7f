#pragma once
// Sequence operations. Map and Filter are lazy views: the selector and the predicate run
// only as the result is read, and again on every read. A temporary sequence is kept
// alive inside the view; an lvalue one is referenced and must outlive it.
#include <ranges>
#include <utility>

namespace game::Morphisms {

template <std::ranges::viewable_range R, typename F>
auto Map(R&& sequence, F selector) {
    return std::views::transform(std::forward<R>(sequence), std::move(selector));
}

template <std::ranges::viewable_range R, typename P>
auto Filter(R&& sequence, P predicate) {
    return std::views::filter(std::forward<R>(sequence), std::move(predicate));
}

// Left fold: result = func(result, element) for each element in order, from init.
template <std::ranges::input_range R, typename T, typename F>
T Reduce(R&& sequence, T init, F func) {
    for (auto&& element : sequence) init = func(std::move(init), std::forward<decltype(element)>(element));
    return init;
}

} // namespace game::Morphisms
