#pragma once
// The haptics back end. This platform has no haptic device: requests return at once and are
// only counted, so tests can see which feedback the game asked for.
#include <cstdint>
#include <optional>

namespace engine {

class Haptics {
public:
    enum class Feedback {
        Success, Warning, Error,                 // notifications
        Light, Medium, Heavy, Soft, Rigid,       // impacts
        Selection,
    };
    static constexpr int feedbackCount = 9;

    static void play(Feedback kind);

    static int64_t count(Feedback kind);
    static int64_t total();
    static std::optional<Feedback> last();  // none before the first request or after reset
    static void reset();
    static const char* name(Feedback kind);
};

} // namespace engine
