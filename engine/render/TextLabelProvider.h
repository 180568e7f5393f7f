#pragma once
// Draw items of every enabled TextLabel with text: its glyphs turned to face the camera.
#include "engine/render/DrawItemProvider.h"

namespace engine {

class TextLabelProvider : public DrawItemProvider {
public:
    void collect(World& world, const RenderView& view, std::vector<DrawItem>& out) override;
};

} // namespace engine
