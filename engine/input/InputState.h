#pragma once
// The raw touch, mouse and keyboard state the game reads each frame. Whoever owns the
// input (the SDL window, or a script when headless) feeds it:
//
//   beginFrame();                 // once at the start of every frame, before feeding
//   touchDown(id, pos); ...       // this frame's events, in the order they happened
//   ... the game reads ...
//
// Positions are screen pixels, x to the right, y upward, origin at the bottom left.
//
// Every touch, the mouse button and every key shows at most one edge per frame. An event
// that would give it a second one (up in the frame it went down, down again in the frame
// it came up) waits, with all later events of that same touch, button or key, for the
// next frame. So a tap fed within one frame reads Began (or pressed, or down) on that
// frame and Ended (released, up) on the next, and no reader misses either edge.
//
// Frame thread only.
#include <bitset>
#include <cstddef>
#include <span>
#include <string_view>
#include <vector>

#include <glm/vec2.hpp>

namespace engine {

class InputState {
public:
    enum class TouchPhase { Began, Moved, Stationary, Ended, Cancelled };

    struct Touch {
        int id = 0;                         // stable while the finger stays down
        glm::vec2 position{0.0f};           // pixels, origin bottom left
        glm::vec2 deltaPosition{0.0f};      // since the previous frame; zero on Began
        TouchPhase phase = TouchPhase::Began;
    };

    enum class Key {
        Left, Right, Up, Down,
        W, A, S, D,
        Space, Escape, Return,
        Digit0, Digit1, Digit2, Digit3, Digit4, Digit5, Digit6, Digit7, Digit8, Digit9,
        P, M,
        Count
    };

    InputState() = default;

    // The state the game reads; tests use instances of their own.
    static InputState& global();

    // Feeding.
    // Ages the state: ended and cancelled touches go, the others turn Stationary with a
    // zero delta, this frame's edges clear; then events waiting from the last frame apply.
    void beginFrame();
    void touchDown(int id, glm::vec2 position);     // a second down of a live id moves it
    void touchMove(int id, glm::vec2 position);     // Moved if it left its last frame's spot
    void touchUp(int id, glm::vec2 position);       // Ended for one frame
    void touchCancel(int id);                       // Cancelled for one frame, no Ended
    void mouseButton(bool down);                    // the primary button
    void mousePosition(glm::vec2 position);
    void key(Key code, bool down);                  // repeats while held are ignored
    void setScreenSize(int width, int height);      // each at least 1
    void focusLost();                               // the window went to the background
    void clear();                                   // everything up, no touches, nothing waiting

    // Reading. Touches are in the order they went down, ended ones included for their
    // last frame; touch(index) throws std::out_of_range past touchCount().
    int touchCount() const { return static_cast<int>(touches_.size()); }
    const Touch& touch(int index) const;
    std::span<const Touch> touches() const { return touches_; }

    bool mouseHeld() const { return mouseHeld_; }
    bool mousePressed() const { return mousePressed_; }      // went down this frame
    bool mouseReleased() const { return mouseReleased_; }    // came up this frame
    glm::vec2 mousePosition() const { return mousePosition_; }

    bool keyHeld(Key code) const;
    bool keyDown(Key code) const;    // went down this frame
    bool keyUp(Key code) const;      // came up this frame
    // The window lost the focus (or the app went to the background) this frame.
    bool lostFocus() const { return lostFocus_; }

    // "Horizontal": right arrow or D gives 1, left arrow or A gives -1; "Vertical": up
    // arrow or W gives 1, down arrow or S gives -1; opposite keys together give 0. Raw,
    // no smoothing. Any other name gives 0.
    float getAxis(std::string_view name) const;

    // Pixels; 1080 x 1920 (the headless script's screen) until set.
    int screenWidth() const { return screenWidth_; }
    int screenHeight() const { return screenHeight_; }

private:
    enum class EventKind { TouchDown, TouchMove, TouchUp, TouchCancel, Button, KeyChange };
    struct Event {
        EventKind kind;
        int id;              // touch id or key code; 0 for the button
        glm::vec2 position;
        bool down;
    };

    static constexpr std::size_t KeyCount = static_cast<std::size_t>(Key::Count);

    void feed(const Event& event);
    void applyWaiting();
    bool apply(const Event& event);       // false: the event must wait for the next frame
    bool applyTouch(const Event& event);
    bool applyButton(bool down);
    bool applyKey(std::size_t code, bool down);
    int findTouch(int id) const;
    static bool sameSource(const Event& a, const Event& b);

    std::vector<Touch> touches_;
    std::vector<glm::vec2> frameStart_;   // each touch's position when the frame began
    std::vector<Event> waiting_;

    bool mouseHeld_ = false, mousePressed_ = false, mouseReleased_ = false;
    glm::vec2 mousePosition_{0.0f};

    std::bitset<KeyCount> keysHeld_, keysDown_, keysUp_;

    int screenWidth_ = 1080, screenHeight_ = 1920;
    bool lostFocus_ = false;
};

} // namespace engine
