#pragma once
// Draw items of every enabled ParticleSystem with living particles: one mesh of small solids each.
#include "engine/render/DrawItemProvider.h"

namespace engine {

class ParticleSystemProvider : public DrawItemProvider {
public:
    void collect(World& world, const RenderView& view, std::vector<DrawItem>& out) override;
};

} // namespace engine
