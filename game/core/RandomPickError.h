#pragma once
// Thrown by the weighted pick when its choices and frequencies cannot give a choice.
// The caller (a booster's setup) decides whether to skip or to fall back.
#include <stdexcept>
#include <string>

namespace game {

class RandomPickError : public std::runtime_error {
public:
    explicit RandomPickError(const std::string& message) : std::runtime_error(message) {}
};

} // namespace game
