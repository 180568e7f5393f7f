/*
 * Each frame the castle's world position is projected to screen pixels, and EdgePoint decides
 * whether it is out of view and where on an inset rectangle the badge belongs. ArrowFor then picks
 * the glyph from the offset of that place to the screen's centre. Without a playing level, a
 * capital, a camera or a canvas the badge is switched off.
 */
#include "game/ui/HomePointer.h"

#include <algorithm>
#include <cmath>

#include <glm/geometric.hpp>

#include "engine/assets/ComponentRegistry.h"
#include "engine/canvas/Canvas.h"
#include "engine/canvas/CanvasText.h"
#include "engine/canvas/RectTransform.h"
#include "engine/render/Camera.h"
#include "engine/runtime/SceneObject.h"
#include "engine/runtime/World.h"
#include "game/flow/Level.h"
#include "game/progression/Me.h"
#include "game/units/Castle.h"
#include "game/units/Kingdom.h"

namespace game {

ENGINE_REGISTER_COMPONENT(HomePointer, [](engine::FieldTable<HomePointer>& t) {
    t.ref("badge", &HomePointer::badge);
    t.ref("arrow", &HomePointer::arrow);
    t.field("margin", &HomePointer::margin).range(0, 1000);
});

// Rounds the angle to eighths of a turn: (0, -1) gives -2, which the added 8 and the second
// remainder turn into index 6, the down arrow.
const char* HomePointer::ArrowFor(glm::vec2 d) {
    // Counter-clockwise from the right, in eighths of a turn.
    static const char* arrows[] = {"\u2192", "\u2197", "\u2191", "\u2196", "\u2190", "\u2199", "\u2193", "\u2198"};
    const float turns = std::atan2(d.y, d.x) / (2.0f * 3.14159265f);
    const int i = int(std::lround(turns * 8.0f) % 8 + 8) % 8;
    return arrows[i];
}

bool HomePointer::EdgePoint(glm::vec3 p, glm::vec2 screen, float inset, glm::vec2& out) {
    const glm::vec2 half = screen * 0.5f;
    // The floor of one pixel keeps the box positive when the inset exceeds half the screen; a
    // negative one would flip the direction.
    const glm::vec2 box = glm::max(half - glm::vec2(inset), glm::vec2(1.0f));
    glm::vec2 d = glm::vec2(p) - half;
    if (p.z > 0.0f && std::abs(d.x) <= half.x && std::abs(d.y) <= half.y) return false;
    if (p.z <= 0.0f) d = -d;  // behind the camera the picture point is mirrored
    if (glm::length(d) < 1e-4f) d = {0.0f, -1.0f};
    // The smaller ratio meets the nearer side first. On 800 x 600 with inset 100, a point at
    // (1200, 300) has d = (800, 0), so k = 300 / 800 and the result is (700, 300).
    const float k = std::min(box.x / std::max(std::abs(d.x), 1e-4f), box.y / std::max(std::abs(d.y), 1e-4f));
    out = half + d * k;
    return true;
}

void HomePointer::onUpdate() {
    if (!badge) return;
    const Level* level = Level::current();
    const Me* me = Me::me();
    const Kingdom* mine = me ? me->kingdom.get() : nullptr;
    const engine::Camera* camera = engine::Camera::main(world());
    const engine::Canvas* canvas = badge->canvas();
    bool show = false;
    glm::vec2 at(0.0f);
    if (level && level->isPlaying() && mine && mine->capital && camera && canvas) {
        const glm::vec2 screen = engine::Canvas::screenSize();
        const float factor = canvas->scaleFactor();
        const glm::vec3 p = camera->worldToScreenPoint(mine->capital->transform().position(), int(screen.x), int(screen.y));
        // The margin is in canvas units and the test in pixels, so it is scaled up here and the
        // result is scaled back down below.
        if (EdgePoint(p, screen, margin * factor, at)) {
            show = true;
            if (arrow) arrow->text = ArrowFor(at - screen * 0.5f);
            badge->anchorMin = badge->anchorMax = {0.0f, 0.0f};
            badge->anchoredPosition = at / factor;
        }
    }
    if (badge->object().activeSelf() != show) badge->object().setActive(show);
}

} // namespace game
