/*
 * Draws multi-line text as one block aligned in its rectangle. Painting converts the rectangle
 * from target pixels to own units, lets fittedSize() choose a font size there, then scales back to
 * pixels to place and emit each line. Measuring and painting split the text with the same helper
 * and use the same face, so the size chosen fits the lines drawn.
 */
#include "engine/canvas/CanvasText.h"

#include <algorithm>
#include <vector>

#include "engine/assets/ComponentRegistry.h"
#include "engine/canvas/CanvasDrawList.h"
#include "engine/canvas/FontMetrics.h"

namespace engine {

ENGINE_REGISTER_COMPONENT(CanvasText, [](FieldTable<CanvasText>& t) {
    t.field("text", &CanvasText::text);
    t.field("color", &CanvasText::color).range(0, 1);
    t.field("fontSize", &CanvasText::fontSize).range(1, 1000);
    t.field("bold", &CanvasText::bold);
    const auto names = {std::pair{"Start", CanvasText::Align::Start}, std::pair{"Center", CanvasText::Align::Center},
                        std::pair{"End", CanvasText::Align::End}};
    t.field("horizontal", &CanvasText::horizontal).names(names);
    t.field("vertical", &CanvasText::vertical).names(names);
    t.field("bestFit", &CanvasText::bestFit);
    t.field("minFontSize", &CanvasText::minFontSize).range(1, 1000);
    t.field("outlineColor", &CanvasText::outlineColor).range(0, 1);
    t.field("outlineWidth", &CanvasText::outlineWidth).range(0, 50);
});

namespace {
// Starts with one line, so even an empty text gives a count of 1 and the division by the line
// count in fittedSize() is never by zero. A trailing newline adds an empty last line.
std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> lines(1);
    for (char c : text) {
        if (c == '\n') lines.emplace_back();
        else lines.back() += c;
    }
    return lines;
}

// Gives the lower edge (left or bottom) of something `extent` long between lo and hi. Centred, 40
// in 0..100 starts at 30; an extent larger than the span sticks out equally on both sides.
float place(CanvasText::Align a, float lo, float hi, float extent) {
    switch (a) {
    case CanvasText::Align::Start: return lo;
    case CanvasText::Align::End: return hi - extent;
    default: return (lo + hi - extent) * 0.5f;
    }
}
} // namespace

float CanvasText::fittedSize(glm::vec2 box) const {
    if (!bestFit) return fontSize;
    const std::vector<std::string> lines = linesOf(text);
    const FontMetrics& font = FontMetrics::get(bold);
    float widest = 0.0f;
    // Width grows in proportion to size, so measuring at size 1 is enough to solve for the largest
    // size that fits.
    for (const std::string& l : lines) widest = std::max(widest, font.width(l, 1.0f));
    float size = fontSize;
    // For a 200 x 90 box, a widest line of 5 at size 1 and three lines, a fontSize of 60 drops to
    // 40 for the width, then to 30 for the height.
    if (widest > 0.0f) size = std::min(size, box.x / widest);
    size = std::min(size, box.y / float(lines.size()));
    // The floor is capped at fontSize, so a larger minFontSize can't enlarge the text. Where the
    // floor wins, the text may overflow the box.
    return std::max(size, std::min(minFontSize, fontSize));
}

void CanvasText::paint(const Placement& where, CanvasDrawList& out) const {
    if (text.empty() || where.pixelScale <= 0.0f) return;
    const glm::vec2 box = (where.max - where.min) / where.pixelScale;
    const float size = fittedSize(box) * where.pixelScale;
    const std::vector<std::string> lines = linesOf(text);
    const FontMetrics& font = FontMetrics::get(bold);
    const float blockHeight = size * float(lines.size());
    // Top of the block (y up): place() works on the bottom edge.
    float top = place(vertical, where.min.y, where.max.y, blockHeight) + blockHeight;
    const float o = outlineWidth * where.pixelScale;
    for (const std::string& line : lines) {
        const float x = place(horizontal, where.min.x, where.max.x, font.width(line, size));
        if (o > 0.0f && outlineColor.a > 0.0f) {
            glm::vec4 oc = outlineColor;
            // The outline fades together with the text.
            oc.a *= color.a;
            // Eight shifted copies go out before the text itself, which then lies on top; 0.7 on
            // both axes keeps the diagonal copies about as far out as the straight ones.
            for (const glm::vec2 d : {glm::vec2(-1, 0), glm::vec2(1, 0), glm::vec2(0, -1), glm::vec2(0, 1), glm::vec2(-0.7f, -0.7f),
                                      glm::vec2(0.7f, -0.7f), glm::vec2(-0.7f, 0.7f), glm::vec2(0.7f, 0.7f)})
                out.text({x + d.x * o, top + d.y * o}, size, bold, oc, line, true);
        }
        out.text({x, top}, size, bold, color, line);
        top -= size;
    }
}

} // namespace engine
