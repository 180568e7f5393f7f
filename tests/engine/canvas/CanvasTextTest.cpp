// Texts: the number formats, the font's measures and the fitted size.
#include <gtest/gtest.h>

#include "engine/canvas/CanvasDrawList.h"
#include "engine/canvas/CanvasText.h"
#include "engine/canvas/FontMetrics.h"
#include "engine/canvas/TextFormat.h"

namespace {

using engine::TextFormat;

// Halves round away from zero, so 2.5 gives 3, and N0 groups the digits by thousands. A value too
// large for a 64-bit integer is held at 9 followed by 18 zeros, as 1e300 shows.
TEST(TextFormat, NumberPercentAndFixedFormats) {
    struct Case {
        std::string got, want;
    } cases[] = {
        {TextFormat::N0(0), "0"},          {TextFormat::N0(999), "999"},         {TextFormat::N0(1000), "1,000"},
        {TextFormat::N0(1234567.4), "1,234,567"}, {TextFormat::N0(-12345), "-12,345"}, {TextFormat::N0(2.5), "3"},
        {TextFormat::P0(0.456), "46%"},    {TextFormat::P0(1.0), "100%"},        {TextFormat::P0(0.0), "0%"},
        {TextFormat::F0(12.6 * 124.32), "1566"}, {TextFormat::F0(0.4), "0"},   {TextFormat::F0(1e300), "9000000000000000000"},
    };
    for (const Case& c : cases) EXPECT_EQ(c.got, c.want);
}

TEST(FontMetrics, TheDejaVuFacesMeasureTextAndBoldIsWider) {
    const engine::FontMetrics& regular = engine::FontMetrics::get(false);
    const engine::FontMetrics& bold = engine::FontMetrics::get(true);
    if (!regular.loaded() || !bold.loaded()) GTEST_SKIP() << "fonts-dejavu-core is not installed";
    // The bounds are loose, 3 to 7 times the font size, to allow for differences between font
    // builds.
    const float w = regular.width("VICTORY!", 100.0f);
    EXPECT_GT(w, 300.0f);
    EXPECT_LT(w, 700.0f);
    EXPECT_NEAR(regular.width("VICTORY!", 50.0f), w * 0.5f, 1e-3f) << "widths scale with the size";
    EXPECT_GT(bold.width("VICTORY!", 100.0f), w);
    EXPECT_GT(regular.width("ft\u00b2", 60.0f), regular.width("ft", 60.0f)) << "UTF-8 is decoded";
    // The byte 0xff cannot occur in UTF-8. It becomes the replacement character U+FFFD, and
    // decoding resumes at the next byte.
    EXPECT_EQ(engine::FontMetrics::decode("a\xffz"), (std::vector<unsigned>{'a', 0xFFFD, 'z'}));
}

TEST(CanvasText, ALongTextShrinksToFitItsBoxAndIsAlignedInIt) {
    engine::CanvasText t;
    t.text = "1,234,567,890";
    t.fontSize = 200.0f;
    // The font size of 200 acts as an upper limit here, and the text shrinks until it fits the
    // box.
    const float fitted = t.fittedSize({300, 100});
    EXPECT_LT(fitted, 100.0f);
    EXPECT_LE(engine::FontMetrics::get(false).width(t.text, fitted), 300.0f + 1e-2f);
    t.bestFit = false;
    // Without bestFit the size comes back unchanged, even though the box is too small.
    EXPECT_EQ(t.fittedSize({300, 100}), 200.0f);

    t.bestFit = true;
    t.text = "A\nB";
    t.fontSize = 40.0f;
    t.horizontal = engine::CanvasText::Align::Start;
    t.vertical = engine::CanvasText::Align::End;
    engine::CanvasDrawList list;
    // Two lines of 40 fit the 200-unit box, so nothing shrinks. End is the top, as y points up.
    t.paint({{10, 10}, {210, 210}, 1.0f}, list);
    ASSERT_EQ(list.texts(), (std::vector<std::string>{"A", "B"}));
    EXPECT_FLOAT_EQ(list.items[0].min.x, 10.0f);
    EXPECT_FLOAT_EQ(list.items[0].min.y, 210.0f) << "the first line hangs from the top";
    // The second line hangs one font size lower, at 210 - 40 = 170.
    EXPECT_FLOAT_EQ(list.items[1].min.y, 170.0f);
}

} // namespace
