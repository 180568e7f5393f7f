/*
 * Maps each static call to one engine feedback value and passes it straight on. The class keeps no
 * state, so the calls need no set-up or order among themselves, and callers see only the game's
 * own names, not the engine's Feedback type.
 */
#include "game/ui/HapticEngine.h"

#include "engine/services/Haptics.h"

namespace game {
using Feedback = engine::Haptics::Feedback;

void HapticEngine::NotificationFeedbackSuccess() { engine::Haptics::play(Feedback::Success); }
void HapticEngine::NotificationFeedbackWarning() { engine::Haptics::play(Feedback::Warning); }
void HapticEngine::NotificationFeedbackError() { engine::Haptics::play(Feedback::Error); }
void HapticEngine::ImpactFeedbackLight() { engine::Haptics::play(Feedback::Light); }
void HapticEngine::ImpactFeedbackMedium() { engine::Haptics::play(Feedback::Medium); }
void HapticEngine::ImpactFeedbackHeavy() { engine::Haptics::play(Feedback::Heavy); }
void HapticEngine::ImpactFeedbackSoft() { engine::Haptics::play(Feedback::Soft); }
void HapticEngine::ImpactFeedbackRigid() { engine::Haptics::play(Feedback::Rigid); }
void HapticEngine::SelectionFeedback() { engine::Haptics::play(Feedback::Selection); }

} // namespace game
