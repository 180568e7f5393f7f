/*
 * Keeps a line's ribbon mesh in step with its points by comparing what it was last built from with
 * the current values.
 */
#include "engine/render/LineRenderer.h"

#include "engine/assets/ComponentRegistry.h"
#include "engine/render/Ribbon.h"

namespace engine {

ENGINE_REGISTER_COMPONENT(LineRenderer, [](FieldTable<LineRenderer>& t) {
    t.field("width", &LineRenderer::width).range(0, 10);
    t.field("lift", &LineRenderer::lift).range(-1, 1);
    t.field("castShadows", &LineRenderer::castShadows);
});

void LineRenderer::truncate(int count) {
    if (count < 0) count = 0;
    if (static_cast<size_t>(count) < positions.size()) {
        positions.resize(static_cast<size_t>(count));
        ++revision_;
    }
}

const MeshPtr& LineRenderer::ribbon() {
    // A clone shares the original's mesh pointer; it gets one of its own on first build.
    if (!ribbon_ || ribbon_.use_count() > 1) {
        // Also reached while a draw item still holds the mesh; that item keeps the old one
        // unaltered.
        ribbon_ = std::make_shared<Mesh>();
        ribbon_->name = "Line";
        builtRevision_ = ~uint64_t(0);
    }
    // Width and lift are public fields that do not bump the revision, so their built values are
    // compared directly, as is the point count.
    if (builtRevision_ != revision_ || builtCount_ != positions.size() || builtWidth_ != width || builtLift_ != lift) {
        Ribbon::build(*ribbon_, positions, width, {}, lift);
        builtRevision_ = revision_;
        builtCount_ = positions.size();
        builtWidth_ = width;
        builtLift_ = lift;
    }
    return ribbon_;
}

} // namespace engine
