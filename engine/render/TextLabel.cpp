/*
 * Builds a label's mesh and material on first request and keeps them between calls, laying the
 * text out again only when it differs from the text last built.
 */
#include "engine/render/TextLabel.h"

#include "engine/assets/ComponentRegistry.h"
#include "engine/render/FontAtlas.h"

namespace engine {

ENGINE_REGISTER_COMPONENT(TextLabel, [](FieldTable<TextLabel>& t) {
    t.field("text", &TextLabel::text);
    t.field("color", &TextLabel::color).range(0, 1);
    t.field("size", &TextLabel::size).range(0, 100);
    t.field("offset", &TextLabel::offset);
});

const MeshPtr& TextLabel::glyphs() {
    static const MeshPtr none;
    const FontAtlas* font = FontAtlas::shared();
    if (!font) return none;
    // A count above one means someone else, such as a draw item, still holds the mesh. A new one
    // is made so that the held picture does not change.
    if (!glyphs_ || glyphs_.use_count() > 1) {
        glyphs_ = std::make_shared<Mesh>();
        glyphs_->name = "Text";
        builtText_ = text + "?";  // differs: forces a layout
    }
    if (builtText_ != text) {
        font->layout(text, *glyphs_);
        builtText_ = text;
    }
    return glyphs_;
}

const MaterialPtr& TextLabel::material() {
    static const MaterialPtr none;
    const FontAtlas* font = FontAtlas::shared();
    if (!font) return none;
    if (!material_ || material_.use_count() > 1) {
        material_ = std::make_shared<Material>();
        material_->name = "Text";
        material_->mainTexture = font->texture();
        material_->transparent = true;
        material_->unlit = true;
    }
    // Colour is written on every call, so changing it needs no new layout.
    material_->color = color;
    return material_;
}

} // namespace engine
