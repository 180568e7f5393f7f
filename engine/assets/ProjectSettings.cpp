/*
 * Checks and stores layer names, collision masks and tags on top of built-in defaults. read()
 * handles layers before ignoreCollisions, because a pair may use a name that was only just read.
 * Bad entries are reported and skipped while good ones still take effect, so a false result can
 * leave the settings partly changed. Masks are changed for both layers of a pair, which keeps
 * layersCollide(a, b) equal to layersCollide(b, a).
 */
#include "engine/assets/ProjectSettings.h"

#include <algorithm>
#include <charconv>

#include <nlohmann/json.hpp>

#include "engine/assets/JsonCursor.h"
#include "engine/assets/JsonDocument.h"
#include "engine/assets/LoadReport.h"

namespace engine {

ProjectSettings::ProjectSettings() { collisionMasks.fill(0xFFFFFFFFu); }

int ProjectSettings::layerIndex(std::string_view name) const {
    // Unnamed layers hold an empty string, so an empty name would otherwise match the first of
    // them.
    if (name.empty()) return -1;
    for (int i = 0; i < kLayerCount; ++i)
        if (layerNames[size_t(i)] == name) return i;
    return -1;
}

bool ProjectSettings::layersCollide(int a, int b) const {
    // The range test must precede the shift, which is undefined for a negative count or one of 32
    // and more.
    if (a < 0 || a >= kLayerCount || b < 0 || b >= kLayerCount) return false;
    return (collisionMasks[size_t(a)] >> b) & 1u;
}

bool ProjectSettings::hasTag(std::string_view tag) const {
    return tag == "Untagged" || std::find(tags.begin(), tags.end(), tag) != tags.end();
}

bool ProjectSettings::read(const JsonDocument& doc, const std::string& file, LoadReport& report) {
    // The report may already hold problems from other reads; only what this call adds decides the
    // result.
    const size_t before = report.count();
    JsonCursor root{&doc, &file, &doc.root(), ""};
    auto problem = [&](const JsonCursor& at, const std::string& message) { report.add(file, at.position(), message); };
    if (!root->is_object()) {
        problem(root, "wrong type: project data must be an object");
        return false;
    }
    for (const auto& [key, value] : root->items())
        if (key != "layers" && key != "ignoreCollisions" && key != "tags")
            report.add(file, root[key].keyPosition(), "unknown field \"" + key + "\" (known: layers, ignoreCollisions, tags)");

    if (root.has("layers")) {
        JsonCursor layers = root["layers"];
        if (!layers->is_object()) {
            problem(layers, "wrong type: \"layers\" must be an object of layer number to name");
        } else {
            for (const auto& [key, value] : layers->items()) {
                JsonCursor item = layers[key];
                int index = -1;
                auto [end, ec] = std::from_chars(key.data(), key.data() + key.size(), index);
                // The whole key must be a number: "7" passes, "7a" stops before the end, "" or a
                // value too big for int sets ec, and "32" fails the range test.
                if (ec != std::errc() || end != key.data() + key.size() || index < 0 || index >= kLayerCount) {
                    report.add(file, item.keyPosition(), "out of range: layer number \"" + key + "\" must be 0 to 31");
                    continue;
                }
                if (!value.is_string()) {
                    problem(item, "wrong type: a layer name must be text");
                    continue;
                }
                const std::string name = value.get<std::string>();
                const int other = layerIndex(name);
                // layerIndex returns the first match, so a name may belong to one layer only.
                // Giving a layer the name it already has passes, and so does an empty name, which
                // leaves it unnamed.
                if (!name.empty() && other >= 0 && other != index) {
                    problem(item, "layer name \"" + name + "\" is already layer " + std::to_string(other));
                    continue;
                }
                layerNames[size_t(index)] = name;
            }
        }
    }
    if (root.has("ignoreCollisions")) {
        JsonCursor pairs = root["ignoreCollisions"];
        if (!pairs->is_array()) {
            problem(pairs, "wrong type: \"ignoreCollisions\" must be a list of [layer, layer] pairs");
        } else {
            for (size_t i = 0; i < pairs->size(); ++i) {
                JsonCursor pair = pairs[i];
                if (!pair->is_array() || pair->size() != 2) {
                    problem(pair, "wrong type: expected a pair of layer names [\"A\", \"B\"]");
                    continue;
                }
                int ab[2];
                bool good = true;
                for (size_t k = 0; k < 2; ++k) {
                    JsonCursor side = pair[k];
                    // A side may be a layer's name or its number; other types become -1 and are
                    // reported as unknown.
                    ab[k] = side->is_string() ? layerIndex(side->get<std::string>()) : side->is_number_integer() ? side->get<int>() : -1;
                    if (ab[k] < 0 || ab[k] >= kLayerCount) {
                        problem(side, "unknown layer " + side->dump());
                        good = false;
                    }
                }
                if (!good) continue;
                // For layers 1 and 3, mask 1 loses bit 3 (0xFFFFFFF7) and mask 3 loses bit 1
                // (0xFFFFFFFD). A layer paired with itself just clears the same bit twice.
                collisionMasks[size_t(ab[0])] &= ~(1u << ab[1]);
                collisionMasks[size_t(ab[1])] &= ~(1u << ab[0]);
            }
        }
    }
    if (root.has("tags")) {
        JsonCursor list = root["tags"];
        if (!list->is_array()) {
            problem(list, "wrong type: \"tags\" must be a list of names");
        } else {
            for (size_t i = 0; i < list->size(); ++i) {
                if (!list[i]->is_string()) {
                    problem(list[i], "wrong type: a tag must be text");
                    continue;
                }
                const std::string tag = list[i]->get<std::string>();
                if (!hasTag(tag)) tags.push_back(tag);
            }
        }
    }
    return report.count() == before;
}

} // namespace engine
