/*
 * Edits a colour either by overwriting one RGBA channel or by a round trip through HSV. The HSV
 * getters stop after toHsv; the setters overwrite one component of its result and rebuild the
 * colour with fromHsv. No state is kept between calls.
 */
#include "game/core/ColorExtensions.h"

#include <algorithm>
#include <cmath>

#include <glm/vec3.hpp>

namespace game::ColorExtensions {

namespace {

glm::vec3 toHsv(glm::vec4 c) {
    const float high = std::max({c.r, c.g, c.b});
    const float low = std::min({c.r, c.g, c.b});
    const float range = high - low;
    float h = 0.0f;
    if (range > 0.0f) {
        // The highest channel picks the base of the hue, counted in sixths of the circle: blue (0,
        // 0, 1) gives 4 + 0 / 1 = 4, then 4 / 6 = 0.667.
        if (high == c.r) h = (c.g - c.b) / range;
        else if (high == c.g) h = 2.0f + (c.b - c.r) / range;
        else h = 4.0f + (c.r - c.g) / range;
        h /= 6.0f;
        // Negative when red is highest and blue exceeds green: (1, 0, 0.5) gives -0.5 / 6 =
        // -0.083, wrapped to 0.917.
        if (h < 0.0f) h += 1.0f;
    }
    const float s = high > 0.0f ? range / high : 0.0f;
    return {h, s, high};
}

glm::vec4 fromHsv(glm::vec3 hsv) {
    // A NaN hue would make the sector cast undefined; treat it as red.
    const float h = std::isfinite(hsv.x) ? hsv.x - std::floor(hsv.x) : 0.0f;
    const float s = hsv.y;
    const float v = hsv.z;
    const float sector = h * 6.0f;
    // A tiny negative hue less its floor can round to exactly 1, making sector 6; the modulo
    // returns it to red's case 0.
    const int i = static_cast<int>(sector) % 6;
    const float f = sector - std::floor(sector);
    const float p = v * (1.0f - s);
    const float q = v * (1.0f - s * f);
    const float t = v * (1.0f - s * (1.0f - f));
    switch (i) {
    case 0: return {v, t, p, 1.0f};
    case 1: return {q, v, p, 1.0f};
    case 2: return {p, v, t, 1.0f};
    case 3: return {p, q, v, 1.0f};
    case 4: return {t, p, v, 1.0f};
    default: return {v, p, q, 1.0f};
    }
}

} // namespace

glm::vec4 R(glm::vec4 c, float r) { c.r = r; return c; }
glm::vec4 G(glm::vec4 c, float g) { c.g = g; return c; }
glm::vec4 B(glm::vec4 c, float b) { c.b = b; return c; }
glm::vec4 A(glm::vec4 c, float a) { c.a = a; return c; }

float H(glm::vec4 c) { return toHsv(c).x; }
float S(glm::vec4 c) { return toHsv(c).y; }
float V(glm::vec4 c) { return toHsv(c).z; }

glm::vec4 H(glm::vec4 c, float h) { glm::vec3 hsv = toHsv(c); hsv.x = h; return fromHsv(hsv); }
// A grey has hue 0, so saturating it yields red: S((0.5, 0.5, 0.5, 1), 1) is (0.5, 0, 0, 1).
glm::vec4 S(glm::vec4 c, float s) { glm::vec3 hsv = toHsv(c); hsv.y = s; return fromHsv(hsv); }
glm::vec4 V(glm::vec4 c, float v) { glm::vec3 hsv = toHsv(c); hsv.z = v; return fromHsv(hsv); }

} // namespace game::ColorExtensions
