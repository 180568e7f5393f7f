#pragma once
// The game's haptic feedback calls. Each returns at once; the engine's back end decides what a
// device does with it (on this platform: nothing but counting).

namespace game {

class HapticEngine {
public:
    static void NotificationFeedbackSuccess();
    static void NotificationFeedbackWarning();
    static void NotificationFeedbackError();
    static void ImpactFeedbackLight();
    static void ImpactFeedbackMedium();
    static void ImpactFeedbackHeavy();
    static void ImpactFeedbackSoft();
    static void ImpactFeedbackRigid();
    static void SelectionFeedback();
};

} // namespace game
