#pragma once
// A line of text shown in the world on a quad that always faces the camera (the booster's
// "x2"). Plain data: headless builds keep the text and never bake a font.
#include <string>

#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include "engine/mesh/Mesh.h"
#include "engine/render/Material.h"
#include "engine/runtime/Component.h"

namespace engine {

class TextLabel : public Component {
    ENGINE_COMPONENT(TextLabel)
public:
    std::string text;
    glm::vec4 color{1.0f};
    float size = 0.5f;           // world height of a line
    glm::vec3 offset{0.0f};      // from the object, in world units

    // The glyph quads of `text` (label space: 1 unit a line, facing -Z) and the material
    // that draws them; null when there is no font. Rebuilt when the text or colour change.
    const MeshPtr& glyphs();
    const MaterialPtr& material();

private:
    MeshPtr glyphs_;
    std::string builtText_;
    MaterialPtr material_;
};

} // namespace engine
