#pragma once
// `crownland play`: the game in a window at 60 frames a second; without a display, the
// headless demo.
#include <string>
#include <vector>

namespace PlayCommand {
int run(const std::vector<std::string>& args);
}
