#pragma once
// The number formats the interface shows, culture fixed to English: "N0" (whole number with
// thousands separators), "{0:P0}" (percent, no decimals) and "{0:F0}" (no decimals, no
// separators). Halves round away from zero, as those formats do.
#include <cstdint>
#include <string>

namespace engine {

class TextFormat {
public:
    static std::string N0(double value);   // 1234567.4 -> "1,234,567"
    static std::string P0(double share);   // 0.456 -> "46%"
    static std::string F0(double value);   // 1566.3 -> "1566"
};

} // namespace engine
