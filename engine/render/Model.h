#pragma once
// A low-poly model built from a recipe (assets/models/NAME.json, see assets/README.md):
// primitives with flat colours, grouped into joints that procedural animation can turn.
// Each joint is one mesh: sub-mesh 0 holds the parts painted in the kingdom's colour
// ("team"), the other sub-meshes one fixed colour each. Built once and shared by every
// renderer that shows it, so identical units draw instanced.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <glm/vec3.hpp>

#include "engine/mesh/Mesh.h"
#include "engine/render/Material.h"

namespace engine {

class LoadReport;

class Model {
public:
    struct Joint {
        std::string name;          // empty for the model's root
        glm::vec3 pivot{0.0f};     // in model space; the joint's mesh is relative to it
        MeshPtr mesh;              // never null; sub-mesh 0 is the team slot (maybe empty)
        std::vector<MaterialPtr> materials;  // one per sub-mesh; [0] the stand-in team colour
        bool hasTeamParts = false;
        size_t parent = 0;         // the joint it hangs from (the root's own is itself)
    };

    std::string name;
    std::vector<Joint> joints;  // joints[0] is the root; a joint comes after its parent
    bool hasBulk = false;       // some part grows with the blend weight

    // Reads a recipe; null with every problem ("file:line:column: ...") in `report`.
    // `file` is how problems name the text. Parts with a "bulk" grow by that share of their
    // scale at blend weight 100 (0 to 100; a blend shape's weight, in the recipe's terms).
    static std::shared_ptr<const Model> parse(std::string_view text, const std::string& file, LoadReport& report,
                                              float blendWeight = 0.0f);

    const Joint* joint(std::string_view jointName) const;
    size_t triangleCount() const;

    // The material team parts show until the game paints them.
    static const MaterialPtr& standInTeamMaterial();
    // One shared material per flat colour.
    static MaterialPtr flatColor(const glm::vec4& color);
};

} // namespace engine
