/*
 * Builds a model from a JSON recipe by merging primitive shapes into one mesh per joint, with a
 * sub-mesh for each distinct colour. parse() reads the joints first, because parts refer to them
 * by name, then adds each valid part to its joint's mesh and finishes the meshes at the end.
 * Problems found along the way go through Reader and do not stop the loops, so one run can report
 * many, yet a single one makes the result null. The team and flat materials are shared between
 * models, so changing one shows wherever it is used.
 */
#include "engine/render/Model.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <sstream>
#include <tuple>

#include <glm/gtc/matrix_transform.hpp>
#include <nlohmann/json.hpp>

#include "engine/assets/FieldCodec.h"
#include "engine/assets/JsonCursor.h"
#include "engine/assets/JsonDocument.h"
#include "engine/assets/LoadReport.h"
#include "engine/render/PrimitiveMesh.h"
#include "engine/runtime/Transform.h"

namespace engine {

namespace {

// Counts what it reports, because parse() decides by that count whether a model comes out. The
// field readers share one contract: an absent key leaves `out` at the caller's default and returns
// true, while a bad value is reported and returns false.
struct Reader {
    LoadReport& report;
    int problems = 0;

    void problem(const JsonCursor& at, const std::string& message) {
        report.add(*at.file, at.position(), message);
        ++problems;
    }
    void problemAtKey(const JsonCursor& at, const std::string& message) {
        report.add(*at.file, at.keyPosition(), message);
        ++problems;
    }

    bool number(const JsonCursor& part, const char* key, float& out, float min, float max) {
        if (!part.has(key)) return true;
        const JsonCursor c = part[key];
        if (!c->is_number() || !std::isfinite(c->get<double>())) {
            problem(c, std::string("wrong type: \"") + key + "\" wants a number");
            return false;
        }
        const double v = c->get<double>();
        if (v < min || v > max) {
            std::ostringstream bounds;
            bounds << min << " to " << max;
            problem(c, std::string("out of range: \"") + key + "\" is " + c->dump() + ", must be " + bounds.str());
            return false;
        }
        out = float(v);
        return true;
    }
    bool whole(const JsonCursor& part, const char* key, int& out, int min, int max) {
        if (!part.has(key)) return true;
        const JsonCursor c = part[key];
        // The type is tested first, so a floating-point value is refused even when it is whole.
        // The range is checked before the cast to int, which could otherwise cut off a large
        // number.
        if (!c->is_number_integer() || c->get<long long>() < min || c->get<long long>() > max) {
            problem(c, std::string("out of range: \"") + key + "\" is " + c->dump() + ", must be a whole number " +
                           std::to_string(min) + " to " + std::to_string(max));
            return false;
        }
        out = int(c->get<long long>());
        return true;
    }
    bool vec3(const JsonCursor& part, const char* key, glm::vec3& out, bool positive) {
        if (!part.has(key)) return true;
        const JsonCursor c = part[key];
        bool good = c->is_array() && c->size() == 3;
        // `good` in the loop condition keeps the indexing from running on a value that is not a
        // list of three.
        for (size_t i = 0; good && i < 3; ++i) good = (*c)[i].is_number() && std::isfinite((*c)[i].get<double>());
        if (!good) {
            problem(c, std::string("wrong type: \"") + key + "\" wants [x, y, z]");
            return false;
        }
        for (int i = 0; i < 3; ++i) out[i] = (*c)[size_t(i)].get<float>();
        // `out` has already been overwritten at this point, so after a failure callers must go by
        // the return value and not use the vector.
        if (positive && (out.x <= 0 || out.y <= 0 || out.z <= 0)) {
            problem(c, std::string("out of range: every part of \"") + key + "\" must be above 0");
            return false;
        }
        return true;
    }
};

struct Colour {
    bool team = false;
    glm::vec4 rgba{1.0f};
    // Alpha takes no part in the order, so colours that differ only in alpha count as one and
    // share the slot of the first one met.
    bool operator<(const Colour& o) const {
        return std::tie(team, rgba.r, rgba.g, rgba.b) < std::tie(o.team, o.rgba.r, o.rgba.g, o.rgba.b);
    }
};

// Lists the fields a shape has beyond the common ones. parse() takes an empty set to mean an
// unknown shape, so a new shape needs at least one field here. It also needs its own branch where
// the meshes are built, or it falls through to the cylinder.
const std::set<std::string>& keysOf(const std::string& shape) {
    static const std::map<std::string, std::set<std::string>> keys{
        {"box", {"size"}},
        {"cylinder", {"radius", "topRadius", "height", "sides"}},
        {"prism", {"radius", "topRadius", "height", "sides"}},
        {"cone", {"radius", "height", "sides"}},
        {"sphere", {"radius", "sides", "rings"}},
    };
    static const std::set<std::string> none;
    auto it = keys.find(shape);
    return it == keys.end() ? none : it->second;
}

}  // namespace

const MaterialPtr& Model::standInTeamMaterial() {
    static const MaterialPtr team = [] {
        auto m = std::make_shared<Material>();
        m->name = "Team";
        m->color = {0.85f, 0.85f, 0.85f, 1.0f};
        return m;
    }();
    return team;
}

MaterialPtr Model::flatColor(const glm::vec4& color) {
    static std::map<std::tuple<float, float, float, float>, MaterialPtr> shared;
    // Indexing inserts a null pointer for a colour not seen before, and the reference lets the
    // block below fill that entry in place. The map keeps its own reference, so a material
    // outlives the models that use it.
    MaterialPtr& m = shared[{color.r, color.g, color.b, color.a}];
    if (!m) {
        m = std::make_shared<Material>();
        m->name = "Flat";
        m->color = color;
    }
    return m;
}

// The first joint is the unnamed root, so an empty name finds it. The pointer goes into the joints
// vector and holds only as long as that vector is neither changed nor destroyed.
const Model::Joint* Model::joint(std::string_view jointName) const {
    for (const Joint& j : joints)
        if (j.name == jointName) return &j;
    return nullptr;
}

size_t Model::triangleCount() const {
    size_t n = 0;
    for (const Joint& j : joints) n += j.mesh->triangleCount();
    return n;
}

std::shared_ptr<const Model> Model::parse(std::string_view text, const std::string& file, LoadReport& report,
                                          float blendWeight) {
    JsonDocument doc;
    std::string error;
    JsonPosition errorAt;
    if (!doc.parse(text, error, errorAt)) {
        report.add(file, errorAt, error);
        return nullptr;
    }
    Reader r{report};
    const JsonCursor root{&doc, &file, &doc.root(), ""};
    // Without an object that has "parts" there is nothing to walk, so this returns at once instead
    // of gathering further problems.
    if (!root->is_object() || !root.has("parts")) {
        r.problem(root, "wrong type: a model recipe is {\"joints\": [...], \"parts\": [...]}");
        return nullptr;
    }
    for (const auto& [key, value] : root->items())
        if (key != "parts" && key != "joints") r.problemAtKey(root[key], "unknown field \"" + key + "\" (known: joints, parts)");

    auto model = std::make_shared<Model>();
    // Joint 0 is the root with the empty name; parts that name no joint end up in it.
    model->joints.push_back({});
    std::map<std::string, size_t> jointIndex{{"", 0}};
    if (root.has("joints")) {
        const JsonCursor list = root["joints"];
        if (!list->is_array()) r.problem(list, "wrong type: \"joints\" must be a list of {\"name\": ..., \"position\": [x, y, z]}");
        for (size_t i = 0; list->is_array() && i < list->size(); ++i) {
            const JsonCursor j = list[i];
            if (!j->is_object() || !j.has("name") || !j["name"]->is_string() || j["name"]->get<std::string>().empty()) {
                r.problem(j, "wrong type: a joint is {\"name\": \"ArmL\", \"position\": [x, y, z]}");
                continue;
            }
            for (const auto& [key, value] : j->items())
                if (key != "name" && key != "position" && key != "parent")
                    r.problemAtKey(j[key], "unknown field \"" + key + "\" on a joint (known: name, parent, position)");
            Joint joint;
            joint.name = j["name"]->get<std::string>();
            if (jointIndex.count(joint.name)) {
                r.problem(j["name"], "joint \"" + joint.name + "\" is named twice");
                continue;
            }
            if (j.has("parent")) {
                const JsonCursor p = j["parent"];
                // The map holds only the joints read so far, so a parent has to be listed before
                // its children. That also rules out cycles and a joint that is its own parent.
                auto it = p->is_string() ? jointIndex.find(p->get<std::string>()) : jointIndex.end();
                if (it == jointIndex.end())
                    r.problem(p, "dangling reference: no joint " + p->dump() + " listed before this one");
                else
                    joint.parent = it->second;
            }
            r.vec3(j, "position", joint.pivot, false);
            // The index is taken before the push, when the current size is the position the joint
            // is about to get.
            jointIndex[joint.name] = model->joints.size();
            model->joints.push_back(std::move(joint));
        }
    }

    // Every joint's distinct fixed colours become its sub-meshes 1, 2, ... in order met.
    std::vector<std::map<Colour, int>> slots(model->joints.size());
    // Sub-mesh 0 is kept for team-coloured parts on every joint, even one that has none, and its
    // material slot is filled to match. Fixed colours therefore start at 1.
    for (Joint& j : model->joints) {
        j.mesh = std::make_shared<Mesh>();
        j.mesh->subMeshes.resize(1);
        j.materials.push_back(standInTeamMaterial());
    }

    const JsonCursor parts = root["parts"];
    if (!parts->is_array() || parts->empty()) r.problem(parts, "wrong type: \"parts\" must be a list of at least one part");
    for (size_t i = 0; parts->is_array() && i < parts->size(); ++i) {
        const JsonCursor p = parts[i];
        if (!p->is_object()) {
            r.problem(p, "wrong type: a part is {\"shape\": \"box\", \"color\": \"#RRGGBB\" or \"team\", ...}");
            continue;
        }
        if (!p.has("shape") || !p["shape"]->is_string() || keysOf(p["shape"]->get<std::string>()).empty()) {
            r.problem(p.has("shape") ? p["shape"] : p,
                      "unknown shape" + (p.has("shape") ? " " + p["shape"]->dump() : std::string(" (none given)")) +
                          " (known: box, cylinder, prism, cone, sphere)");
            continue;
        }
        const std::string shape = p["shape"]->get<std::string>();
        const std::set<std::string>& own = keysOf(shape);
        static const std::set<std::string> common{"shape", "color", "position", "rotation", "scale", "joint", "bulk"};
        // Collects the verdict on this part, so that its remaining fields are still checked after
        // the first fault and the part is skipped only once all have been read.
        bool good = true;
        for (const auto& [key, value] : p->items())
            if (!common.count(key) && !own.count(key)) {
                std::string known;
                for (const auto& k : common) known += (known.empty() ? "" : ", ") + k;
                for (const auto& k : own) known += ", " + k;
                r.problemAtKey(p[key], "unknown field \"" + key + "\" on a " + shape + " (known: " + known + ")");
                good = false;
            }

        Colour colour;
        if (!p.has("color") || !p["color"]->is_string()) {
            r.problem(p.has("color") ? p["color"] : p, "a part needs \"color\": \"team\" or \"#RRGGBB\"");
            good = false;
        } else if (p["color"]->get<std::string>() == "team") {
            colour.team = true;
        } else if (!fieldcodec::parseHexColour(p["color"]->get<std::string>(), colour.rgba)) {
            r.problem(p["color"], "wrong type: \"color\" wants \"team\" or \"#RRGGBB\", got " + p["color"]->dump());
            good = false;
        }
        size_t jointAt = 0;
        if (p.has("joint")) {
            const JsonCursor j = p["joint"];
            auto it = j->is_string() ? jointIndex.find(j->get<std::string>()) : jointIndex.end();
            if (it == jointIndex.end()) {
                r.problem(j, "dangling reference: no joint " + j->dump() + " (joints are listed under \"joints\")");
                good = false;
            } else {
                jointAt = it->second;
            }
        }
        glm::vec3 position{0.0f}, rotation{0.0f}, scale{1.0f}, size{1.0f}, bulk{0.0f};
        // A negative topRadius means it was not given. The reader accepts 0 and up, so a recipe
        // cannot produce -1 itself, and an explicit 0 still makes a pointed top.
        float radius = 0.5f, topRadius = -1.0f, height = 1.0f;
        // A prism is built as a cylinder and differs only in this default: 6 sides instead of 8.
        int sides = shape == "prism" ? 6 : 8, rings = 4;
        // The reader stands to the left of && on purpose: with `good` first, one fault would
        // short-circuit the later calls and their problems would go unreported.
        good = r.vec3(p, "position", position, false) && good;
        good = r.vec3(p, "rotation", rotation, false) && good;
        good = r.vec3(p, "scale", scale, true) && good;
        good = r.vec3(p, "size", size, true) && good;
        good = r.vec3(p, "bulk", bulk, false) && good;
        // Zero is allowed here, which the reader's own positive check would refuse. The default is
        // zero, so a negative value means the key is present and can be pointed at.
        if (bulk.x < 0.0f || bulk.y < 0.0f || bulk.z < 0.0f) {
            r.problem(p["bulk"], "out of range: no part of \"bulk\" may be below 0");
            good = false;
        }
        good = r.number(p, "radius", radius, 0.001f, 1000.0f) && good;
        good = r.number(p, "topRadius", topRadius, 0.0f, 1000.0f) && good;
        good = r.number(p, "height", height, 0.001f, 1000.0f) && good;
        good = r.whole(p, "sides", sides, 3, 64) && good;
        good = r.whole(p, "rings", rings, 2, 32) && good;
        if (!good) continue;

        // Recorded whatever the weight is, so a model parsed at weight 0 still shows that its
        // recipe uses bulk.
        if (bulk != glm::vec3(0.0f)) model->hasBulk = true;
        // Bulk is the extra share of scale reached at weight 100: a bulk of 0.5 on x at weight 50
        // multiplies the x scale by 1.25. Weights are clamped to 0 to 100, so a part is not made
        // smaller than its own scale.
        scale *= glm::vec3(1.0f) + bulk * (std::clamp(blendWeight, 0.0f, 100.0f) / 100.0f);
        Joint& joint = model->joints[jointAt];
        int subMesh = 0;
        if (!colour.team) {
            // The number of materials so far is the index the new one will get: the first fixed
            // colour on a joint gets 1, the next 2. A colour met again keeps its first index and
            // adds no material.
            auto [it, added] = slots[jointAt].try_emplace(colour, int(joint.materials.size()));
            if (added) joint.materials.push_back(flatColor(colour.rgba));
            subMesh = it->second;
        } else {
            joint.hasTeamParts = true;
        }
        // Read from right to left: scale, rotate, then move. Part positions and pivots share one
        // space while the mesh is relative to its joint, so a part at height 1.5 on a joint with
        // its pivot at 1 lands at 0.5.
        const glm::mat4 place = glm::translate(glm::mat4(1.0f), position - joint.pivot) *
                                glm::mat4_cast(eulerToQuat(rotation)) * glm::scale(glm::mat4(1.0f), scale);
        Mesh& mesh = *joint.mesh;
        if (shape == "box") PrimitiveMesh::box(mesh, subMesh, place, size);
        else if (shape == "sphere") PrimitiveMesh::sphere(mesh, subMesh, place, radius, sides, rings);
        else if (shape == "cone") PrimitiveMesh::cylinder(mesh, subMesh, place, radius, 0.0f, height, sides);
        else PrimitiveMesh::cylinder(mesh, subMesh, place, radius, topRadius < 0.0f ? radius : topRadius, height, sides);
    }
    // Faulty parts and joints were skipped above, so the model may lack pieces by now; it is
    // dropped instead of being returned incomplete.
    if (r.problems > 0) return nullptr;
    for (Joint& j : model->joints) {
        // Gives each material exactly one index list, so sub-mesh i and material i belong
        // together. This has to wait until all parts are in, as do the bounds and normals.
        j.mesh->subMeshes.resize(j.materials.size());
        j.mesh->recalculateBounds();
        j.mesh->recalculateNormals();
        // The root's mesh bears the file name alone; a joint called ArmL adds ":ArmL" to it.
        j.mesh->name = file + (j.name.empty() ? "" : ":" + j.name);
    }
    return model;
}

} // namespace engine
