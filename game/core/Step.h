#pragma once
// The step a state machine's state is called with.
namespace game {

enum class Step { Enter = 0, Update = 1, Exit = 2 };

} // namespace game
