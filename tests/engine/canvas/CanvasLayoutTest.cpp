// Canvas layout: anchors, pivot, size delta and scale place rectangles in canvas space; the
// scale factor follows the screen; layout groups stack rows and close folded ones.
#include <gtest/gtest.h>

#include "engine/canvas/Canvas.h"
#include "engine/canvas/CanvasDrawList.h"
#include "engine/canvas/CanvasImage.h"
#include "engine/canvas/RectTransform.h"
#include "engine/canvas/VerticalLayoutGroup.h"
#include "engine/input/InputState.h"
#include "engine/render/Camera.h"
#include "engine/runtime/World.h"

namespace {

using engine::CanvasRect;
using engine::RectTransform;

// A 1080 x 1920 screen canvas with one child rectangle.
struct CanvasWorld {
    // The screen size is global state. It is set before the canvas exists so that the layout
    // starts at scale 1, with one canvas unit to a pixel.
    CanvasWorld() {
        engine::InputState::global().setScreenSize(1080, 1920);
        root = world.createObject("UI");
        canvas = root->addComponent<engine::Canvas>();
        rootRect = root->addComponent<RectTransform>();
    }
    // Puts the size back for later tests, since some change it while they run.
    ~CanvasWorld() { engine::InputState::global().setScreenSize(1080, 1920); }
    // Without a parent the new object goes directly under the canvas root.
    RectTransform* child(const char* name, engine::SceneObject* parent = nullptr) {
        return world.createObject(name, parent ? parent : root)->addComponent<RectTransform>();
    }
    engine::World world;
    engine::SceneObject* root;
    engine::Canvas* canvas;
    RectTransform* rootRect;
};

void expectRect(const CanvasRect& r, glm::vec2 min, glm::vec2 size) {
    EXPECT_NEAR(r.min.x, min.x, 1e-3f);
    EXPECT_NEAR(r.min.y, min.y, 1e-3f);
    EXPECT_NEAR(r.size.x, size.x, 1e-3f);
    EXPECT_NEAR(r.size.y, size.y, 1e-3f);
}

struct PlaceCase {
    const char* name;
    glm::vec2 anchorMin, anchorMax, pivot, position, sizeDelta;
    glm::vec2 min, size;  // expected canvas rectangle
};

TEST(CanvasLayout, AnchorsPivotAndSizeDeltaPlaceARectangleInItsParent) {
    // The size is the anchor span times the parent's size plus sizeDelta; the minimum is the
    // anchor point plus the position, less pivot times size. Y points up. The top right case gives
    // x = 1080 - 36 - 330 = 714 and y = 1920 - 60 - 110 = 1750. The stretched top gives a width of
    // 1080 - 80 = 1000, centred at 540, so it starts at 40.
    const PlaceCase cases[] = {
        {"centred point", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {200, 100}, {440, 910}, {200, 100}},
        {"top right corner, pivot top right", {1, 1}, {1, 1}, {1, 1}, {-36, -60}, {330, 110}, {714, 1750}, {330, 110}},
        {"bottom centre, pivot bottom", {0.5f, 0}, {0.5f, 0}, {0.5f, 0}, {0, 220}, {620, 170}, {230, 220}, {620, 170}},
        {"full stretch with a margin", {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {-40, -40}, {20, 20}, {1040, 1880}},
        {"stretched across the top", {0, 1}, {1, 1}, {0.5f, 1}, {0, -10}, {-80, 110}, {40, 1800}, {1000, 110}},
    };
    for (const PlaceCase& c : cases) {
        SCOPED_TRACE(c.name);
        CanvasWorld w;
        RectTransform* r = w.child("Box");
        r->anchorMin = c.anchorMin;
        r->anchorMax = c.anchorMax;
        r->pivot = c.pivot;
        r->anchoredPosition = c.position;
        r->sizeDelta = c.sizeDelta;
        expectRect(r->canvasRect(), c.min, c.size);
    }
}

TEST(CanvasLayout, ScaleActsAboutThePivotAndReachesTheChildren) {
    CanvasWorld w;
    RectTransform* panel = w.child("Panel");
    panel->sizeDelta = {400, 200};
    panel->pivot = {0.5f, 1.0f};  // hangs from its top edge
    RectTransform* inner = w.child("Inner", &panel->object());
    inner->anchorMin = {0, 0};
    inner->anchorMax = {1, 1};
    inner->sizeDelta = {0, 0};
    panel->transform().setLocalScale({1.0f, 0.5f, 1.0f});
    // The top edge stays at the pivot (the centre anchor), the height halves.
    expectRect(panel->canvasRect(), {340, 860}, {400, 100});
    // Stretched over the panel with no size delta, the child covers the same rectangle only if it
    // inherits the panel's scale.
    expectRect(inner->canvasRect(), {340, 860}, {400, 100});
    EXPECT_EQ(inner->size(), glm::vec2(400, 200)) << "the own size ignores scale";
    // The round trip returns the same point only if fromCanvas undoes the halved height as well as
    // the offset.
    const glm::vec2 p = inner->toCanvas({10, 20});
    EXPECT_NEAR(inner->fromCanvas(p).x, 10.0f, 1e-4f);
    EXPECT_NEAR(inner->fromCanvas(p).y, 20.0f, 1e-4f);
}

// The factor is the width ratio to the power 1 - match, times the height ratio to the power match.
// For 2160 x 1920 the ratios are 2 and 1, so a match of 0.5 gives the square root of 2, not the
// plain average of 1.5.
TEST(CanvasLayout, TheScaleFactorBlendsWidthAndHeightFitOnALogScale) {
    struct Case {
        glm::vec2 screen;
        float match, factor;
    } cases[] = {
        {{1080, 1920}, 0.5f, 1.0f}, {{540, 960}, 0.5f, 0.5f},   {{2160, 1920}, 0.0f, 2.0f},
        {{2160, 1920}, 1.0f, 1.0f}, {{2160, 1920}, 0.5f, 1.41421f},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(engine::Canvas::scaleFactorFor(c.screen, {1080, 1920}, c.match), c.factor, 1e-4f)
            << c.screen.x << "x" << c.screen.y << " match " << c.match;
    CanvasWorld w;
    // Changed after the canvas was built, so the factor must follow the current screen.
    engine::InputState::global().setScreenSize(540, 960);
    EXPECT_FLOAT_EQ(w.canvas->scaleFactor(), 0.5f);
    EXPECT_EQ(w.canvas->size(), glm::vec2(1080, 1920)) << "the layout keeps its reference units";
}

TEST(CanvasLayout, AVerticalGroupStacksRowsTopDownAndClosesAFoldedRow) {
    CanvasWorld w;
    RectTransform* list = w.child("List");
    // Anchors and pivot all sit at the top left, so the list's top edge stays at 1920 while
    // fitHeight changes its height.
    list->anchorMin = list->anchorMax = {0, 1};
    list->pivot = {0, 1};
    list->sizeDelta = {300, 10};
    auto* group = list->object().addComponent<engine::VerticalLayoutGroup>();
    group->spacing = 10;
    // The first two values take 5 off each side, leaving 290 of the width of 300; the third drops
    // the first row by 20.
    group->padding = {5, 5, 20, 0};
    group->fitHeight = true;
    RectTransform* rows[3];
    for (int i = 0; i < 3; ++i) {
        rows[i] = w.child("Row", &list->object());
        // The group replaces the width of 50 and keeps the height of 60.
        rows[i]->sizeDelta = {50, 60};
    }
    group->ForceUpdate();
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        // Each row starts 70 lower than the one before, 60 of height and 10 of spacing, so the
        // bottoms are at 1840, 1770 and 1700.
        expectRect(rows[i]->canvasRect(), {5, 1920 - 20 - 60 - i * 70.0f}, {290, 60});
    }
    EXPECT_FLOAT_EQ(list->size().y, 20 + 3 * 60 + 2 * 10);

    rows[1]->transform().setLocalScale({1, 0, 1});
    // The layout is redone by hand, as no world update runs in this test.
    group->ForceUpdate();
    // The two spacings around the folded row still count, so the third row's top moves from 1760
    // up to 1820, not 1830.
    EXPECT_NEAR(rows[2]->canvasRect().max().y, 1920 - 20 - 60 - 10 - 10, 1e-3f) << "the folded row takes no height";
}

TEST(CanvasLayout, PaintingDrawsActiveShapesInSiblingOrderWithTheirFill) {
    CanvasWorld w;
    RectTransform* back = w.child("Back");
    back->sizeDelta = {100, 20};
    auto* bar = back->object().addComponent<engine::CanvasImage>();
    bar->fillMethod = engine::CanvasImage::FillMethod::Horizontal;
    bar->fillAmount = 0.25f;
    RectTransform* hidden = w.child("Hidden");
    hidden->object().addComponent<engine::CanvasImage>();
    // Left active, this image would make a third item in the list.
    hidden->object().setActive(false);
    RectTransform* front = w.child("Front");
    front->object().addComponent<engine::CanvasImage>()->shape = engine::CanvasImage::Shape::Circle;

    engine::CanvasDrawList list;
    w.canvas->paint(list, {540, 960}, nullptr);  // a half-size target
    ASSERT_EQ(list.items.size(), 2u);
    EXPECT_EQ(list.items[0].kind, engine::CanvasDrawList::Kind::Rect);
    // The bar is centred, so its left edge is at 540 - 50 = 490 canvas units, or 245 pixels on the
    // half-size target.
    EXPECT_NEAR(list.items[0].min.x, (540 - 50) * 0.5f, 1e-3f);
    // A quarter of the 100 units is filled, which is 12.5 pixels here.
    EXPECT_NEAR(list.items[0].max.x - list.items[0].min.x, 100 * 0.25f * 0.5f, 1e-3f);
    EXPECT_EQ(list.items[1].kind, engine::CanvasDrawList::Kind::Circle);

    front->transform().setSiblingIndex(0);
    // Emptied so that the first item below comes from the second paint.
    list.items.clear();
    w.canvas->paint(list, {1080, 1920}, nullptr);
    EXPECT_EQ(list.items[0].kind, engine::CanvasDrawList::Kind::Circle) << "sibling order is drawing order";
}

} // namespace

namespace {

TEST(CanvasLayout, AWorldSpaceCanvasFacesTheCameraAtItsObjectsPlace) {
    engine::World world;
    engine::SceneObject* eye = world.createObject("Camera");
    auto* camera = eye->addComponent<engine::Camera>();
    eye->transform().setPosition({0, 0, -10});  // looking along +Z at the origin
    engine::SceneObject* holder = world.createObject("Bar");
    holder->transform().setPosition({0, 0, 0});
    auto* canvas = holder->addComponent<engine::Canvas>();
    canvas->worldSpace = true;
    holder->addComponent<engine::RectTransform>()->sizeDelta = {2.0f, 0.5f};
    holder->addComponent<engine::CanvasImage>();

    engine::CanvasDrawList list;
    canvas->paint(list, {1080, 1920}, camera);
    ASSERT_EQ(list.items.size(), 1u);
    // The object lies on the camera's axis, so it projects to the middle of the 1080 x 1920
    // target.
    const glm::vec2 centre = (list.items[0].min + list.items[0].max) * 0.5f;
    EXPECT_NEAR(centre.x, 540.0f, 0.5f);
    EXPECT_NEAR(centre.y, 960.0f, 0.5f);
    const glm::vec2 size = list.items[0].max - list.items[0].min;
    // The rectangle is 2 by 0.5 world units, hence the ratio of 4; the pixel size itself is left
    // open.
    EXPECT_NEAR(size.x / size.y, 4.0f, 1e-3f) << "world units keep their proportions";

    // Only the position changes: the camera still looks along +Z, away from the origin.
    eye->transform().setPosition({0, 0, 10});  // the canvas is behind this camera now
    list.items.clear();
    canvas->paint(list, {1080, 1920}, camera);
    EXPECT_TRUE(list.items.empty());
}

} // namespace
