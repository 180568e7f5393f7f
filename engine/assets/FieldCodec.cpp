/*
 * Converts JSON values to field values and back, one helper for each kind. A reader checks the
 * JSON type, then the range, reports trouble to the load context at the cursor's position and
 * returns false; list readers carry on after a bad item so that one load shows several mistakes.
 * References are not resolved here: the hook reader queues a request whose callback later writes
 * into the hook, so the hook and its bindings must stay where they are until then.
 */
#include "engine/assets/FieldCodec.h"

#include <cmath>

#include <nlohmann/json.hpp>

#include "engine/assets/DataFile.h"
#include "engine/assets/ProjectSettings.h"
#include "engine/mesh/Triangulator.h"

namespace engine::fieldcodec {
namespace {

// Words for the "got ..." half of a type message; signed, unsigned and floating numbers all fall
// to the default.
std::string describe(const nlohmann::json& v) {
    switch (v.type()) {
    case nlohmann::json::value_t::null: return "null";
    case nlohmann::json::value_t::boolean: return "true/false";
    case nlohmann::json::value_t::string: return "text";
    case nlohmann::json::value_t::array: return "a list";
    case nlohmann::json::value_t::object: return "an object";
    default: return "a number";
    }
}

bool inRange(const FieldInfo& f, const JsonCursor& c, double v, LoadContext& ctx) {
    // Both bounds are inclusive, and an unset one leaves that side open.
    if ((f.min && v < *f.min) || (f.max && v > *f.max)) {
        ctx.problem(c, "out of range: \"" + f.name + "\" is " + c->dump() + ", must be " + f.rangeText());
        return false;
    }
    return true;
}

int hexDigit(char h) {
    if (h >= '0' && h <= '9') return h - '0';
    if (h >= 'a' && h <= 'f') return h - 'a' + 10;
    if (h >= 'A' && h <= 'F') return h - 'A' + 10;
    return -1;
}

} // namespace

bool parseHexColour(std::string_view s, glm::vec4& out) {
    // A "#" plus three or four pairs of digits, hence 7 or 9 characters.
    if ((s.size() != 7 && s.size() != 9) || s[0] != '#') return false;
    glm::vec4 rgba{0.0f, 0.0f, 0.0f, 1.0f};
    // i steps over the pairs at 1, 3, 5 and 7, and i / 2 maps them to channels 0 to 3. "#FF8000"
    // gives 255, 128 and 0, so about (1, 0.502, 0) with the alpha of 1 set above. The result is
    // copied out only once every digit has parsed.
    for (size_t i = 1; i + 1 < s.size(); i += 2) {
        const int hi = hexDigit(s[i]), lo = hexDigit(s[i + 1]);
        if (hi < 0 || lo < 0) return false;
        rgba[int(i / 2)] = float(hi * 16 + lo) / 255.0f;
    }
    out = rgba;
    return true;
}

void wrongType(const FieldInfo& f, const JsonCursor& c, const std::string& expected, LoadContext& ctx) {
    ctx.problem(c, "wrong type: \"" + f.name + "\" wants " + expected + ", got " + describe(*c));
}

bool readBool(const FieldInfo& f, const JsonCursor& c, bool& out, LoadContext& ctx) {
    if (!c->is_boolean()) {
        wrongType(f, c, "true or false", ctx);
        return false;
    }
    out = c->get<bool>();
    return true;
}

// Wholeness is judged by value, not by how the number is written: 3.0 passes as a whole number and
// 3.5 does not. Whether the value fits the member's own integer type is left to the calling read()
// template.
bool readNumber(const FieldInfo& f, const JsonCursor& c, double& out, bool whole, LoadContext& ctx) {
    if (!c->is_number()) {
        wrongType(f, c, whole ? "a whole number" : "a number", ctx);
        return false;
    }
    const double v = c->get<double>();
    if (!std::isfinite(v) || (whole && std::floor(v) != v)) {
        wrongType(f, c, whole ? "a whole number" : "a finite number", ctx);
        return false;
    }
    if (!inRange(f, c, v, ctx)) return false;
    out = v;
    return true;
}

bool readString(const FieldInfo& f, const JsonCursor& c, std::string& out, LoadContext& ctx) {
    if (!c->is_string()) {
        wrongType(f, c, "text", ctx);
        return false;
    }
    out = c->get<std::string>();
    return true;
}

// Writes items straight into `out` as they pass, so after a failure it may be partly filled;
// callers must discard it then. With `colour` set, `out` needs room for four floats, because a hex
// string fills four whatever `count` says.
bool readFloats(const FieldInfo& f, const JsonCursor& c, float* out, int count, bool colour, LoadContext& ctx) {
    if (colour && c->is_string()) {
        const std::string s = c->get<std::string>();
        glm::vec4 rgba;
        if (parseHexColour(s, rgba)) {
            for (int i = 0; i < 4; ++i) out[i] = rgba[i];
            return true;
        }
        ctx.problem(c, "wrong type: \"" + f.name + "\" wants a colour \"#RRGGBB\" or \"#RRGGBBAA\", got \"" + s + "\"");
        return false;
    }
    if (!c->is_array() || c->size() != size_t(count)) {
        wrongType(f, c, "a list of " + std::to_string(count) + " numbers" + (colour ? " or a colour \"#RRGGBB\"" : ""), ctx);
        return false;
    }
    bool good = true;
    for (int i = 0; i < count; ++i) {
        JsonCursor item = c[size_t(i)];
        double v = 0;
        if (!item->is_number() || !std::isfinite(item->get<double>())) {
            wrongType(f, item, "a number", ctx);
            good = false;
            continue;
        }
        v = item->get<double>();
        // The parts of a colour list are held to 0 to 1 first, and then to the field's own range
        // as well.
        if (colour && (v < 0.0 || v > 1.0)) {
            ctx.problem(item, "out of range: colour parts of \"" + f.name + "\" must be 0 to 1");
            good = false;
            continue;
        }
        if (!inRange(f, item, v, ctx)) {
            good = false;
            continue;
        }
        out[i] = float(v);
    }
    return good;
}

// Accepts a name from the field's table or the integer behind it. The choices are joined up front
// because each of the error messages may need them.
bool readEnum(const FieldInfo& f, const JsonCursor& c, long long& out, LoadContext& ctx) {
    std::string choices;
    for (const auto& [name, value] : f.enumNames) choices += (choices.empty() ? "" : ", ") + name;
    if (c->is_string()) {
        const std::string s = c->get<std::string>();
        for (const auto& [name, value] : f.enumNames)
            if (name == s) {
                out = value;
                return true;
            }
        ctx.problem(c, "out of range: \"" + f.name + "\" has no value \"" + s + "\" (one of: " + choices + ")");
        return false;
    }
    if (c->is_number_integer()) {
        const long long v = c->get<long long>();
        // With no names registered any integer is accepted. Otherwise it must match a table value:
        // for names standing for 0 and 1, a 1 passes and a 2 is refused.
        bool known = f.enumNames.empty();
        for (const auto& [name, value] : f.enumNames) known = known || value == v;
        if (known) {
            out = v;
            return true;
        }
        ctx.problem(c, "out of range: \"" + f.name + "\" has no value " + std::to_string(v) + " (one of: " + choices + ")");
        return false;
    }
    wrongType(f, c, "a name" + (choices.empty() ? std::string() : " (one of: " + choices + ")"), ctx);
    return false;
}

// Builds a new mesh on the side and replaces `out` only at the very end, so a failed read leaves
// the previous mesh in place.
bool readMesh(const FieldInfo& f, const JsonCursor& c, MeshPtr& out, LoadContext& ctx) {
    if (c->is_null()) {
        out.reset();
        return true;
    }
    const bool outline = c.has("points");
    // The two tests being equal means both forms are present or neither is; exactly one is wanted.
    if (!c->is_object() || (outline == c.has("vertices"))) {
        wrongType(f, c, "a mesh {\"points\": [[x, z], ...]} or {\"vertices\": [...], \"triangles\": [...]}", ctx);
        return false;
    }
    for (const auto& [key, value] : c->items())
        if (key != "points" && key != "vertices" && key != "triangles") {
            ctx.problemAtKey(c[key], "unknown field \"" + key + "\" in a mesh");
            return false;
        }
    auto mesh = std::make_shared<Mesh>();
    const FieldInfo& item = f;  // a mesh field's range bounds each coordinate
    if (outline) {
        JsonCursor points = c["points"];
        if (!points->is_array() || points->size() < 3) {
            wrongType(item, points, "a list of at least 3 points [x, z]", ctx);
            return false;
        }
        std::vector<glm::vec2> ring(points->size());
        bool good = true;
        // The read stands before `&& good` on purpose: the other way round, the first bad point
        // would short-circuit the rest and hide their errors.
        for (size_t i = 0; i < ring.size(); ++i) good = readFloats(item, points[i], &ring[i][0], 2, false, ctx) && good;
        if (!good) return false;
        // The outline's points stay first and in order: territories read them back as a ring.
        const Triangulator::Result tri = Triangulator::triangulate(ring);
        // When the triangulator returns no vertices of its own, the ring supplies them. The
        // outline lies flat on the ground plane, so a point [2, 5] becomes the vertex (2, 0, 5).
        for (const glm::vec2& p : tri.vertices.empty() ? ring : tri.vertices) mesh->vertices.push_back({p.x, 0.0f, p.y});
        mesh->subMeshes.push_back(tri.indices);
    } else {
        JsonCursor vertices = c["vertices"];
        if (!vertices->is_array()) {
            wrongType(item, vertices, "a list of points [x, y, z]", ctx);
            return false;
        }
        // Sized beforehand because each vertex's three coordinates are read directly into its
        // slot.
        mesh->vertices.resize(vertices->size());
        bool good = true;
        for (size_t i = 0; i < vertices->size(); ++i)
            good = readFloats(item, vertices[i], &mesh->vertices[i][0], 3, false, ctx) && good;
        std::vector<uint32_t> indices;
        // Triangles are optional; without them the mesh gets one submesh with no indices.
        if (c.has("triangles")) {
            JsonCursor tris = c["triangles"];
            if (!tris->is_array() || tris->size() % 3 != 0) {
                wrongType(item, tris, "a list of vertex indices, three a triangle", ctx);
                return false;
            }
            for (size_t i = 0; i < tris->size(); ++i) {
                JsonCursor t = tris[i];
                // With 4 vertices, indices 0 to 3 are allowed. The sign and the upper bound are
                // tested before the value is narrowed to 32 bits below.
                if (!t->is_number_integer() || t->get<long long>() < 0 || t->get<long long>() >= (long long)vertices->size()) {
                    ctx.problem(t, "out of range: triangle index " + t->dump() + " names no vertex (there are " +
                                       std::to_string(vertices->size()) + ")");
                    good = false;
                    continue;
                }
                indices.push_back(uint32_t(t->get<long long>()));
            }
        }
        // Skipping a bad index shifts the triples after it, so the list must not be used once
        // anything has failed.
        if (!good) return false;
        mesh->subMeshes.push_back(std::move(indices));
    }
    // Bounds and normals are computed last, when the vertices and triangles are all in place.
    mesh->recalculateBounds();
    mesh->recalculateNormals();
    out = std::move(mesh);
    return true;
}

bool readReferenceText(const FieldInfo& f, const JsonCursor& c, bool allowTemplate, std::string& text, LoadContext& ctx) {
    if (!c->is_string()) {
        wrongType(f, c, allowTemplate ? "a reference \"@path\" or a template file" : "a reference \"@path\"", ctx);
        return false;
    }
    text = c->get<std::string>();
    // An empty text fails this test and the next, and ends up as a wrong type.
    if (!text.empty() && text[0] == '@') return true;
    // Longer than 5 characters means there is a name in front of ".json".
    if (allowTemplate && text.size() > 5 && text.ends_with(".json")) {
        if (const std::string bad = dataPathProblem(text); !bad.empty()) {
            ctx.problem(c, "\"" + f.name + "\": " + bad + " (\"" + text + "\")");
            return false;
        }
        return true;
    }
    ctx.problem(c, "wrong type: \"" + f.name + "\" wants a reference \"@path\"" +
                       (allowTemplate ? " or a template file \"....json\"" : "") + ", got \"" + text + "\"");
    return false;
}

// Combines the layers into one mask: if "Area" is layer 2, ["Area", 4] sets bits 2 and 4, which is
// 20. Naming a layer twice changes nothing, and an empty list gives 0. The old mask is kept if any
// item is bad.
bool readLayerMask(const FieldInfo& f, const JsonCursor& c, uint32_t& out, LoadContext& ctx) {
    if (!c->is_array()) {
        wrongType(f, c, "a list of layer names", ctx);
        return false;
    }
    uint32_t mask = 0;
    bool good = true;
    for (size_t i = 0; i < c->size(); ++i) {
        JsonCursor item = c[i];
        int layer = -1;
        if (item->is_string()) {
            layer = ctx.project().layerIndex(item->get<std::string>());
            if (layer < 0) {
                ctx.problem(item, "unknown layer \"" + item->get<std::string>() + "\" in \"" + f.name +
                                      "\" (layers are named in project.json)");
                good = false;
                continue;
            }
        } else if (item->is_number_integer()) {
            const long long v = item->get<long long>();
            // The mask has 32 bits, so a larger or negative number could not be shifted into it.
            if (v < 0 || v > 31) {
                ctx.problem(item, "out of range: layer numbers in \"" + f.name + "\" must be 0 to 31");
                good = false;
                continue;
            }
            layer = int(v);
        } else {
            wrongType(f, item, "a layer name", ctx);
            good = false;
            continue;
        }
        mask |= 1u << layer;
    }
    if (good) out = mask;
    return good;
}

void writeLayerMask(uint32_t mask, nlohmann::json& out) {
    out = nlohmann::json::array();
    // Bits are tested from 0 upwards, so a mask of 20 is written as [2, 4].
    for (int i = 0; i < 32; ++i)
        if (mask >> i & 1u) out.push_back(i);
}

bool readHook(const FieldInfo& f, const JsonCursor& c, EventHook& out, LoadContext& ctx) {
    if (!c->is_array()) {
        wrongType(f, c, "a list of {\"target\": \"@path:Type\", \"action\": \"Name\"}", ctx);
        return false;
    }
    // Clearing first drops any bindings the hook already had, so the data replaces them. The
    // resize then fixes the final length at once: the callbacks below hold references to single
    // bindings, and growing the vector later would leave them dangling.
    out.bindings.clear();
    out.bindings.resize(c->size());
    bool good = true;
    for (size_t i = 0; i < c->size(); ++i) {
        JsonCursor item = c[i];
        // The object test comes first because the rest look up keys. With both keys present, a
        // size of 2 proves there is no stray third one.
        if (!item->is_object() || !item.has("target") || !item.has("action") || item->size() != 2 ||
            !item["action"]->is_string()) {
            wrongType(f, item, "{\"target\": \"@path:Type\", \"action\": \"Name\"}", ctx);
            good = false;
            continue;
        }
        std::string text;
        if (!readReferenceText(f, item["target"], false, text, ctx)) {
            good = false;
            continue;
        }
        EventHook::Binding& binding = out.bindings[i];
        binding.action = item["action"]->get<std::string>();
        ReferenceRequest r;
        r.at = item["target"];
        // Drops the leading "@" that readReferenceText has just confirmed, so "@Door:Gate" is
        // requested as "Door:Gate".
        r.path = text.substr(1);
        // Any component class will do as a target; the action name travels with the request
        // instead of a type condition.
        r.accepts = [](const Component&) { return true; };
        r.wantedType = "Component";
        r.action = binding.action;
        r.assign = [&binding](SceneObject*, Component* k) { binding.target = k; };
        ctx.reference(std::move(r));
    }
    return good;
}

void writeBool(bool v, nlohmann::json& out) { out = v; }
void writeInteger(long long v, nlohmann::json& out) { out = v; }
void writeUnsigned(unsigned long long v, nlohmann::json& out) { out = v; }
void writeNumber(double v, nlohmann::json& out) { out = v; }
void writeText(const std::string& v, nlohmann::json& out) { out = v; }
void writeNull(nlohmann::json& out) { out = nullptr; }
void writeEmptyList(nlohmann::json& out) { out = nlohmann::json::array(); }
// The returned reference holds only until the list grows again, so an item must be filled before
// the next is appended, as the write() template does.
nlohmann::json& appendItem(nlohmann::json& list) { return list.emplace_back(); }

void writeFloats(const float* v, int count, nlohmann::json& out) {
    out = nlohmann::json::array();
    // Each float is stored as a double, so a value such as 0.1f shows up as roughly 0.100000001.
    for (int i = 0; i < count; ++i) out.push_back(v[i]);
}

} // namespace engine::fieldcodec
