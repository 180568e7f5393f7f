/*
 * Applies each fed event at once when it can, and queues it when its touch, button or key has
 * already used its edge for the frame. The feeders pack their arguments into an Event for feed(),
 * and beginFrame() ages the touches, clears the edges and replays the queue through that same
 * feed(). touches_ and frameStart_ are parallel arrays, so they must grow and shrink together.
 * Mouse position, screen size and focus loss bypass the queue.
 */
#include "engine/input/InputState.h"

#include <algorithm>
#include <stdexcept>

namespace engine {

namespace {
bool finished(InputState::TouchPhase phase) {
    return phase == InputState::TouchPhase::Ended || phase == InputState::TouchPhase::Cancelled;
}
} // namespace

InputState& InputState::global() {
    static InputState state;
    return state;
}

void InputState::beginFrame() {
    // Walks backwards so that an erase shifts only entries already visited; the survivors keep
    // their order.
    for (std::size_t i = touches_.size(); i-- > 0;) {
        if (finished(touches_[i].phase)) {
            touches_.erase(touches_.begin() + static_cast<std::ptrdiff_t>(i));
            frameStart_.erase(frameStart_.begin() + static_cast<std::ptrdiff_t>(i));
        }
    }
    for (std::size_t i = 0; i < touches_.size(); ++i) {
        touches_[i].phase = TouchPhase::Stationary;
        touches_[i].deltaPosition = glm::vec2(0.0f);
        frameStart_[i] = touches_[i].position;
    }
    mousePressed_ = mouseReleased_ = false;
    lostFocus_ = false;
    keysDown_.reset();
    keysUp_.reset();
    // Has to come last: until the edges are cleared and finished touches are gone, the waiting
    // events would be refused again.
    applyWaiting();
}

void InputState::touchDown(int id, glm::vec2 position) { feed({EventKind::TouchDown, id, position, true}); }
void InputState::touchMove(int id, glm::vec2 position) { feed({EventKind::TouchMove, id, position, true}); }
void InputState::touchUp(int id, glm::vec2 position) { feed({EventKind::TouchUp, id, position, false}); }
void InputState::touchCancel(int id) { feed({EventKind::TouchCancel, id, glm::vec2(0.0f), false}); }
void InputState::mouseButton(bool down) { feed({EventKind::Button, 0, glm::vec2(0.0f), down}); }
void InputState::mousePosition(glm::vec2 position) { mousePosition_ = position; }

void InputState::key(Key code, bool down) {
    // Codes come from casts of outside numbers; drop what is not a key.
    const auto index = static_cast<std::size_t>(code);
    // A negative code wraps to a huge size_t, so this test drops it too.
    if (index >= KeyCount) return;
    feed({EventKind::KeyChange, static_cast<int>(index), glm::vec2(0.0f), down});
}

void InputState::setScreenSize(int width, int height) {
    // Readers divide by the screen size.
    screenWidth_ = std::max(1, width);
    screenHeight_ = std::max(1, height);
}

void InputState::focusLost() { lostFocus_ = true; }

// Assigns a fresh object, so any member not saved here is reset. No release edge results: a key
// held before reads as neither held nor up.
void InputState::clear() {
    const int width = screenWidth_, height = screenHeight_;
    const glm::vec2 mouse = mousePosition_;
    *this = InputState();
    screenWidth_ = width;
    screenHeight_ = height;
    mousePosition_ = mouse;
}

const InputState::Touch& InputState::touch(int index) const {
    if (index < 0 || index >= touchCount()) throw std::out_of_range("InputState::touch: no such touch");
    return touches_[static_cast<std::size_t>(index)];
}

bool InputState::keyHeld(Key code) const {
    const auto i = static_cast<std::size_t>(code);
    return i < KeyCount && keysHeld_[i];
}
bool InputState::keyDown(Key code) const {
    const auto i = static_cast<std::size_t>(code);
    return i < KeyCount && keysDown_[i];
}
bool InputState::keyUp(Key code) const {
    const auto i = static_cast<std::size_t>(code);
    return i < KeyCount && keysUp_[i];
}

float InputState::getAxis(std::string_view name) const {
    // Two keys for one direction count once, keeping the axis within -1 to 1: Right and D against
    // Left give 1 - 1 = 0.
    auto held = [this](Key a, Key b) { return keyHeld(a) || keyHeld(b) ? 1.0f : 0.0f; };
    if (name == "Horizontal") return held(Key::Right, Key::D) - held(Key::Left, Key::A);
    if (name == "Vertical") return held(Key::Up, Key::W) - held(Key::Down, Key::S);
    return 0.0f;
}

// The queue is checked before applying so that no event overtakes an earlier one of its source.
// For a key fed down, up, down in one frame, the up waits; without the check the second down would
// pass as a repeat and be lost, leaving the key up. With it, the three edges show on three
// successive frames.
void InputState::feed(const Event& event) {
    const bool blocked = std::any_of(waiting_.begin(), waiting_.end(),
                                     [&](const Event& w) { return sameSource(w, event); });
    if (blocked || !apply(event)) waiting_.push_back(event);
}

void InputState::applyWaiting() {
    // feed() may append to waiting_ again, so the loop runs over a detached list.
    std::vector<Event> pending;
    pending.swap(waiting_);
    for (const Event& event : pending) feed(event);
}

// Ids alone are ambiguous: touch 0, the button and Key::Left all carry id 0, hence the group.
bool InputState::sameSource(const Event& a, const Event& b) {
    auto group = [](EventKind kind) {
        switch (kind) {
        case EventKind::Button: return 1;
        case EventKind::KeyChange: return 2;
        default: return 0;
        }
    };
    return group(a.kind) == group(b.kind) && a.id == b.id;
}

bool InputState::apply(const Event& event) {
    switch (event.kind) {
    case EventKind::Button: return applyButton(event.down);
    case EventKind::KeyChange: return applyKey(static_cast<std::size_t>(event.id), event.down);
    default: return applyTouch(event);
    }
}

int InputState::findTouch(int id) const {
    for (std::size_t i = 0; i < touches_.size(); ++i)
        if (touches_[i].id == id) return static_cast<int>(i);
    return -1;
}

bool InputState::applyTouch(const Event& event) {
    const int found = findTouch(event.id);
    if (found < 0) {
        if (event.kind != EventKind::TouchDown) return true;   // nothing to move or lift
        touches_.push_back({event.id, event.position, glm::vec2(0.0f), TouchPhase::Began});
        frameStart_.push_back(event.position);
        return true;
    }

    Touch& t = touches_[static_cast<std::size_t>(found)];
    const glm::vec2 start = frameStart_[static_cast<std::size_t>(found)];
    // Keeps Ended or Cancelled readable for the whole frame. A stray move waits as well, then is
    // dropped once the touch is gone.
    if (finished(t.phase)) return false;   // this id comes back next frame

    switch (event.kind) {
    case EventKind::TouchDown:   // a repeated down of a live touch: take it as a move
    case EventKind::TouchMove:
        t.position = event.position;
        // A new touch only updates its position, so Began survives the frame with a zero delta.
        if (t.phase != TouchPhase::Began) {
            // Measured from the frame's start, not the last event: from x 10, moves to 14 and then
            // 17 give 7, and a return to 10 gives Stationary.
            t.deltaPosition = t.position - start;
            t.phase = t.deltaPosition == glm::vec2(0.0f) ? TouchPhase::Stationary : TouchPhase::Moved;
        }
        return true;
    case EventKind::TouchUp:
        if (t.phase == TouchPhase::Began) return false;
        t.position = event.position;
        t.deltaPosition = t.position - start;
        t.phase = TouchPhase::Ended;
        return true;
    case EventKind::TouchCancel:
        if (t.phase == TouchPhase::Began) return false;
        // Position and delta stay as the last move left them, since a cancel carries no real
        // position.
        t.phase = TouchPhase::Cancelled;
        return true;
    default:
        return true;
    }
}

// Returns true for a repeat as well, so it is consumed rather than queued. Pressed and released
// are never both set in one frame.
bool InputState::applyButton(bool down) {
    if (down) {
        if (mouseHeld_) return true;             // already down
        if (mouseReleased_) return false;        // came up this frame
        mouseHeld_ = mousePressed_ = true;
    } else {
        if (!mouseHeld_) return true;
        if (mousePressed_) return false;         // went down this frame
        mouseHeld_ = false;
        mouseReleased_ = true;
    }
    return true;
}

// Same scheme as the button, per key. The bitset's operator[] does no range check; key() has
// already bounded the code.
bool InputState::applyKey(std::size_t code, bool down) {
    if (down) {
        if (keysHeld_[code]) return true;        // key repeat
        if (keysUp_[code]) return false;
        keysHeld_[code] = keysDown_[code] = true;
    } else {
        if (!keysHeld_[code]) return true;
        if (keysDown_[code]) return false;
        keysHeld_[code] = false;
        keysUp_[code] = true;
    }
    return true;
}

} // namespace engine
