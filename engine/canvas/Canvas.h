#pragma once
// The root of a screen interface (or of a small panel in the world, such as a health bar).
// On the same object as the root RectTransform.
//
// Screen space: the canvas is laid out in reference units and scaled to the screen by one
// factor, blended between "fit the width" and "fit the height" on a log scale (match 0 and
// 1), so a 1080 x 1920 layout keeps its proportions on any portrait screen. The screen is the
// input state's (the window's pixels, or the headless 1080 x 1920), so hit boxes and the
// picture agree with or without a window.
//
// World space: the root's size delta is the canvas size in world units; the canvas is drawn
// facing the camera at its object's position, at the size one world unit has there.
#include <glm/vec2.hpp>

#include "engine/runtime/Component.h"

namespace engine {

class CanvasDrawList;
class Camera;
class RectTransform;
class SceneObject;

class Canvas : public Component {
    ENGINE_COMPONENT(Canvas)
public:
    glm::vec2 referenceResolution{1080.0f, 1920.0f};
    float matchWidthOrHeight = 0.5f;  // 0 fits the width, 1 the height
    // Instead of the blend: the scale at which the whole reference fits, so the canvas is at
    // least the reference size in both directions and a layout for it never overlaps itself.
    bool expand = false;
    int sortingOrder = 0;             // higher draws later (on top)
    bool worldSpace = false;

    // Screen pixels per canvas unit (1 for world-space canvases).
    float scaleFactor() const;
    static float scaleFactorFor(glm::vec2 screen, glm::vec2 reference, float match);
    static float expandFactorFor(glm::vec2 screen, glm::vec2 reference);
    // The canvas size in its own units: the screen over the scale factor, or the root's
    // size delta in world space.
    glm::vec2 size() const;
    // The screen the interface lays out on, in pixels.
    static glm::vec2 screenSize();

    // Appends this canvas's drawing for a target of `target` pixels (y up). World-space
    // canvases need the camera and draw nothing without one or behind it.
    void paint(CanvasDrawList& out, glm::vec2 target, const Camera* camera) const;
    // Where a rectangle of this canvas lands on a target of `target` pixels (y up), as paint
    // draws it; false when the canvas draws nothing there (off, or behind the camera).
    bool placement(const RectTransform& rect, glm::vec2 target, const Camera* camera, glm::vec2& min, glm::vec2& max) const;

private:
    struct Mapping {
        glm::vec2 origin;  // target pixel of canvas point (0, 0)
        float scale;       // target pixels per canvas unit
    };
    bool mapping(glm::vec2 target, const Camera* camera, Mapping& map) const;
    void paintTree(const SceneObject& object, const Mapping& map, CanvasDrawList& out) const;
};

} // namespace engine
