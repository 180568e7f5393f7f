#pragma once
// Numeric helpers with the game's exact rules. Gold, costs and counts are rounded with
// Round: nearest integer, halves to the even neighbour, in double precision.
#include <cstdint>
#include <type_traits>

namespace game::MathExtensions {

template <typename N>
concept Number = std::is_arithmetic_v<N>;

template <Number N> N Abs(N n) { return n < N(0) ? N(-n) : n; }

// 1 for n >= 0 (zero included), -1 otherwise.
template <Number N> N Sign(N n) { return n >= N(0) ? N(1) : N(-1); }

// b if n < b, else t if n > t, else n.
template <Number N> N Clamp(N n, N b, N t) { return n < b ? b : (n > t ? t : n); }

float Log(float n);            // base 10
float Pow(float n, float p);

// Halves to even (2.5 -> 2, 3.5 -> 4, -2.5 -> -2) whatever the FPU rounding mode.
// Saturates outside the 32-bit range; NaN gives 0.
int32_t Round(double n);

// The largest integer not above n; saturates like Round.
int32_t Floor(double n);

} // namespace game::MathExtensions
