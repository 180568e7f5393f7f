/*
 * Turns scene and template JSON into objects in a World, in two phases. A Session first reads a
 * file into a tree of ObjectDesc, expanding template instances and applying overrides, with
 * components created but held aside; it then resolves "@" references within that tree and checks
 * the templates that fields name. Building starts only when reading succeeded: the live objects
 * are made first, then references and template fields are assigned. The loader keeps built
 * templates per world and file, and marks files being read so that nested sessions can detect a
 * circle.
 */
#include "engine/assets/SceneLoader.h"

#include <deque>
#include <memory>
#include <vector>

#include "engine/assets/ComponentRegistry.h"
#include "engine/assets/DataFile.h"
#include "engine/assets/JsonDocument.h"
#include "engine/assets/LoadContext.h"
#include "engine/runtime/World.h"

namespace engine {
namespace {

// Depth starts at 0, and an instance uses two levels: one at depth 3 has its template's root read
// at 4 and that root's children at 5.
constexpr int kMaxDepth = 64;  // objects inside objects (and templates inside templates)

// A component created while reading. Fields are written straight into it through raw, which also
// serves as its key in given_ and as the target of references after staged has been moved away.
struct ComponentDesc {
    const ComponentType* type = nullptr;
    std::unique_ptr<Component> staged;  // filled in, not yet attached to any object
    Component* raw = nullptr;           // stays valid once attached
    JsonCursor at;
};

// One object as read, before any live object exists. Children are held by pointer so that an
// ObjectDesc keeps its address while the lists around it grow; scopes and resolved references
// point at it.
struct ObjectDesc {
    std::string name = "Object";
    std::string tag = "Untagged";
    int layer = 0;
    bool active = true;
    glm::vec3 position{0.0f};
    glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
    glm::vec3 scale{1.0f};
    std::vector<ComponentDesc> components;
    std::vector<std::unique_ptr<ObjectDesc>> children;
    // Null until buildObject has made the live object; build() follows it to turn a resolved
    // reference into a real one.
    SceneObject* built = nullptr;
};

// Where a file's paths are read: a scene's top holds its roots; a template's top is its
// own root object ("@." names it, "@Door" its child Door).
struct Scope {
    // Set once the template's root has been read completely, so paths cannot be looked up in this
    // scope before then.
    ObjectDesc* root = nullptr;
    const std::vector<std::unique_ptr<ObjectDesc>>* roots = nullptr;
};

// One instance's overrides, with the path of the object being read relative to the instance.
struct OverrideLayer {
    // Keys are object paths such as "." or "Door/Handle"; each value holds the changes for that
    // object.
    JsonCursor overrides;
    std::string path;
    // The scope of the file that wrote the overrides. "@" paths inside them are looked up there
    // and not in the template.
    int scope;
    // Keys that matched an object. Layers are copied for every child, so the set is shared to let
    // all copies report back to the instance, which then finds the keys nobody used.
    std::shared_ptr<std::set<std::string>> used;
};

// A parsed file together with the name shown in problems. Cursors from root() point into this
// struct, so it must stay at one address for as long as any of them is used.
struct LoadedFile {
    JsonDocument doc;
    std::string display;
    bool ok = false;
    JsonCursor root() const { return {&doc, &display, &doc.root(), ""}; }
};

// The root's path "." is dropped: "." and "Door" give "Door", then "Door" and "Handle" give
// "Door/Handle".
std::string childPath(const std::string& parent, const std::string& name) {
    return parent == "." ? name : parent + "/" + name;
}

// Lets object properties go through the same fieldcodec readers as component fields, which expect
// a FieldInfo.
FieldInfo propertyField(const char* name) {
    FieldInfo f;
    f.name = name;
    return f;
}

} // namespace

// The work on one top-level file: readFile once, then build at most once and only if readFile
// returned true. Building moves the staged components out, so the tree cannot be built a second
// time. Templates named by fields get sessions of their own, while instances are expanded inside
// this one.
class SceneLoader::Session {
public:
    Session(SceneLoader& loader, LoadReport& report) : loader_(loader), ctx_(report, loader.project_) {}

    // Returns the parsed file, or null after a failure. `from` is the cursor that named the file,
    // so an unreadable file is reported there; without it the problem goes to the file itself.
    // Syntax errors are reported at their position in the file either way.
    const LoadedFile* load(const std::string& file, const JsonCursor* from, bool asTemplate) {
        auto it = files_.find(file);
        if (it != files_.end()) return it->second->ok ? it->second.get() : nullptr;
        auto f = std::make_unique<LoadedFile>();
        f->display = loader_.displayName(file);
        LoadedFile* raw = f.get();
        // Stored before reading, with ok still false, so a failed file is remembered too: later
        // calls return null without reading or reporting it again.
        files_[file] = std::move(f);
        std::string text, error;
        if (!readDataFile(loader_.resolve(file), text, error)) {
            std::error_code ec;
            // Tells a file that is not there from one that exists but could not be read. The
            // error_code overload keeps exists() from throwing here.
            const bool missing = !std::filesystem::exists(loader_.resolve(file), ec);
            if (from) ctx_.problem(*from, (missing ? "missing template file \"" : "template file \"") + file + "\"" + (missing ? "" : ": " + error));
            else ctx_.report().add(raw->display, {}, missing && asTemplate ? "missing template file" : error);
            return nullptr;
        }
        JsonPosition at;
        if (!raw->doc.parse(text, error, at)) {
            ctx_.report().add(raw->display, at, error);
            return nullptr;
        }
        raw->ok = true;
        return raw;
    }

    // Reads a whole file; true when it had no problems.
    // Without `wantScene` the file is read as the kind it holds.
    bool readFile(const std::string& file, std::optional<bool> wantScene) {
        // An empty optional does not equal false, so the wording for a missing template is used
        // only when a template was asked for.
        const LoadedFile* f = load(file, nullptr, wantScene == false);
        if (!f) return false;
        JsonCursor root = f->root();
        // The "objects" key alone decides the kind: with it the file is a scene, without it a
        // template.
        const bool scene = root->is_object() && root.has("objects");
        if (wantScene && scene != *wantScene) {
            ctx_.report().add(f->display, {1, 1}, *wantScene ? "wrong type: a scene file holds {\"objects\": [...]}"
                                                           : "wrong type: a template file holds one object, not a scene");
            return false;
        }
        // The top file counts as open as well, so a template that holds an instance of itself is
        // caught at the first one.
        instances_.push_back(file);
        if (scene) {
            // The scope points at the list itself, which is still empty here, so roots added below
            // are found when references are resolved.
            scopes_.push_back({nullptr, &roots_});
            ctx_.scope = int(scopes_.size()) - 1;
            for (const auto& [key, value] : root->items())
                if (key != "objects") ctx_.problemAtKey(root[key], "unknown field \"" + key + "\" (a scene has \"objects\")");
            JsonCursor list = root["objects"];
            if (!list->is_array()) {
                ctx_.problem(list, "wrong type: \"objects\" must be a list of objects");
            } else {
                for (size_t i = 0; i < list->size(); ++i)
                    if (auto o = readObject(list[i], {}, 0)) roots_.push_back(std::move(o));
            }
        } else {
            scopes_.push_back({});
            ctx_.scope = int(scopes_.size()) - 1;
            // Nested instances append scopes of their own while the object is read, so this file's
            // scope is remembered by index.
            const int scope = ctx_.scope;
            auto o = readObject(root, {}, 0);
            if (o) {
                // The pointer stays good after the move into roots_, because only ownership
                // changes hands.
                scopes_[size_t(scope)].root = o.get();
                roots_.push_back(std::move(o));
            }
        }
        instances_.pop_back();
        // Waits until the whole tree is read: a reference may name an object further down the
        // file, and the component lists that resolved_ points into must no longer grow.
        resolveReferences();
        checkTemplates();
        return ctx_.problemCount() == 0;
    }

    // Builds what readFile read, as scene roots or as one template root.
    SceneObject* build(World& world, bool asTemplate, const std::string& file) {
        // Lives until the method returns, so it also spans the reference assignment and the
        // building of nested templates below.
        World::BuildScope scope(world);
        SceneObject* first = nullptr;
        for (auto& root : roots_) {
            SceneObject* o = buildObject(*root, world, nullptr, asTemplate);
            if (!first) first = o;
        }
        // Later requests for this file in the same world get this object from templateObject
        // instead of a new copy.
        if (asTemplate && first) {
            first->setPersistent(true);
            loader_.templates_[{&world, file}] = Ref<SceneObject>(first);
        }
        // References may point forward or between siblings, so they are assigned once all objects
        // exist. resolved_ has the same order and length as ctx_.references.
        for (size_t i = 0; i < ctx_.references.size(); ++i) {
            const auto& [obj, comp] = resolved_[i];
            ctx_.references[i].assign(obj ? obj->built : nullptr, comp ? comp->raw : nullptr);
        }
        // This may read and build further templates, each in its own session; fields naming the
        // same file receive the same template object.
        for (auto& t : ctx_.templates) t.assign(loader_.templateObject(world, t.file, ctx_.report()));
        return first;
    }

private:
    // The name an object will have, needed before reading it to match override paths.
    std::string peekName(const JsonCursor& j) {
        // Follows the order in which the real name is decided: the instance's own name, then the
        // name of the template's root, then the default "Object". A different answer here would
        // make override paths miss their object.
        if (!j->is_object()) return "Object";
        if (j.has("name") && j["name"]->is_string()) return j["name"]->get<std::string>();
        if (j.has("template") && j["template"]->is_string()) {
            // The checks come before load(), which would remember the failure and leave
            // readInstance nothing to report at the instance.
            const std::string file = j["template"]->get<std::string>();
            // A missing file or a bad path is reported where the instance is read, with its position.
            if (!dataPathProblem(file).empty() || !std::filesystem::is_regular_file(loader_.resolve(file))) return "Object";
            if (const LoadedFile* f = load(file, nullptr, true); f && f->root()->is_object()) {
                JsonCursor root = f->root();
                if (root.has("name") && root["name"]->is_string()) return root["name"]->get<std::string>();
            }
        }
        return "Object";
    }

    // Reads a plain object or expands an instance. Null means a problem was reported and the
    // object is left out, while its siblings are still read, so one pass can report several
    // mistakes.
    std::unique_ptr<ObjectDesc> readObject(const JsonCursor& j, std::vector<OverrideLayer> layers, int depth) {
        if (depth > kMaxDepth) {
            ctx_.problem(j, "objects nested too deeply (more than " + std::to_string(kMaxDepth) + " levels)");
            return nullptr;
        }
        if (!j->is_object()) {
            ctx_.problem(j, "wrong type: an object must be {\"name\": ..., \"components\": [...]}");
            return nullptr;
        }
        if (j.has("template")) return readInstance(j, std::move(layers), depth);
        return readBody(j, nullptr, layers, depth);
    }

    // Expands an instance in place. The template's root is read as a normal body in a scope of its
    // own, with this instance's settings and overrides laid over it, and afterwards override keys
    // that matched nothing are reported.
    std::unique_ptr<ObjectDesc> readInstance(const JsonCursor& j, std::vector<OverrideLayer> layers, int depth) {
        static const std::set<std::string> keys{"template", "name", "tag", "layer", "active", "position", "rotation", "scale", "overrides"};
        for (const auto& [key, value] : j->items())
            if (!keys.count(key))
                ctx_.problemAtKey(j[key], "unknown field \"" + key + "\" on a template instance (known: template, name, "
                                          "tag, layer, active, position, rotation, scale, overrides)");
        JsonCursor ref = j["template"];
        if (!ref->is_string()) {
            ctx_.problem(ref, "wrong type: \"template\" wants a file name");
            return nullptr;
        }
        const std::string file = ref->get<std::string>();
        if (const std::string bad = dataPathProblem(file); !bad.empty()) {
            ctx_.problem(ref, bad + " (\"" + file + "\")");
            return nullptr;
        }
        // Only files still being expanded are listed. If A holds B and B holds A, the list is A, B
        // when A comes up again, and expansion stops. Two instances of B side by side are fine,
        // since the first is removed before the second is read.
        for (const std::string& open : instances_)
            if (open == file) {
                ctx_.problem(ref, "template \"" + file + "\" contains an instance of itself");
                return nullptr;
            }
        // Passing the cursor places a missing template at the instance that names it.
        const LoadedFile* f = load(file, &ref, true);
        if (!f) return nullptr;
        JsonCursor root = f->root();
        if (root->is_object() && root.has("objects")) {
            ctx_.problem(ref, "wrong type: \"" + file + "\" is a scene, not a template");
            return nullptr;
        }
        if (j.has("overrides")) {
            JsonCursor o = j["overrides"];
            if (!o->is_object()) {
                ctx_.problem(o, "wrong type: \"overrides\" wants {\"path/in/template\": {\"Component\": {...}}}");
            } else {
                // Added last, so the list runs from the outermost file to the innermost. For a
                // scene that places A, which places B, B's objects see the scene's layer and then
                // A's.
                layers.push_back({o, ".", ctx_.scope, std::make_shared<std::set<std::string>>()});
            }
        }
        // "@" paths in the template belong to a new scope; the including file's scope must be back
        // in place before its next object is read.
        const int outer = ctx_.scope;
        scopes_.push_back({});
        const int scope = int(scopes_.size()) - 1;
        ctx_.scope = scope;
        // The template's root, with this instance's own settings and the overrides.
        instances_.push_back(file);
        std::unique_ptr<ObjectDesc> object;
        if (!root->is_object()) {
            ctx_.problem(root, "wrong type: a template holds one object");
        } else if (root.has("template")) {
            ctx_.problem(root["template"], "a template file cannot itself be just an instance; give it a root object");
        } else {
            // The layers are copied here, not moved, because the unused keys are checked against
            // them afterwards.
            object = readBody(root, &j, layers, depth + 1);
        }
        instances_.pop_back();
        ctx_.scope = outer;
        if (!object) return nullptr;
        scopes_[size_t(scope)].root = object.get();
        // Layers of outer instances already have a child's name in their path, so "." marks the
        // layer added above. When "overrides" had the wrong type no layer was added, and there is
        // nothing to check.
        if (!layers.empty() && layers.back().path == "." && j.has("overrides")) {
            const OverrideLayer& mine = layers.back();
            for (const auto& [key, value] : mine.overrides->items())
                if (!mine.used->count(key))
                    ctx_.problemAtKey(mine.overrides[key], "dangling reference: override names no object \"" + key + "\" in \"" + file + "\"");
        }
        return object;
    }

    // An object's own settings, components and children. `instance` (the instance entry of
    // the including file) overrides the root's name, pose and flags.
    std::unique_ptr<ObjectDesc> readBody(const JsonCursor& j, const JsonCursor* instance, std::vector<OverrideLayer> layers, int depth) {
        static const std::set<std::string> keys{"name", "tag", "layer", "active", "position", "rotation", "scale", "components", "children"};
        for (const auto& [key, value] : j->items())
            if (!keys.count(key))
                ctx_.problemAtKey(j[key], "unknown field \"" + key + "\" on an object (known: name, tag, layer, active, "
                                          "position, rotation, scale, components, children, or template)");
        auto desc = std::make_unique<ObjectDesc>();
        // Values are laid down from weakest to strongest: the defaults in ObjectDesc, the
        // template's own, the instance's, then the overrides. Each pass writes just the properties
        // its JSON names.
        readProperties(j, *desc, true);
        const int ownScope = ctx_.scope;
        if (j.has("components")) {
            JsonCursor list = j["components"];
            if (!list->is_array()) ctx_.problem(list, "wrong type: \"components\" must be a list");
            else
                for (size_t i = 0; i < list->size(); ++i) readComponent(list[i], *desc);
        }
        if (instance) {
            readProperties(*instance, *desc, false);
            ctx_.scope = ownScope;
        }
        // Overrides: the innermost instance's first, so that outer files have the last word.
        for (auto it = layers.rbegin(); it != layers.rend(); ++it) applyOverride(*it, *desc);
        // applyOverride leaves the scope of the overriding file behind; the children below belong
        // to this file again.
        ctx_.scope = ownScope;
        // Comes after the overrides, so that a template may leave a required field open for each
        // instance to fill.
        checkRequired(*desc);

        if (j.has("children")) {
            JsonCursor list = j["children"];
            if (!list->is_array()) {
                ctx_.problem(list, "wrong type: \"children\" must be a list of objects");
            } else {
                for (size_t i = 0; i < list->size(); ++i) {
                    // Each child gets its own copy, as the paths are extended by its name and must
                    // not carry over to the next sibling.
                    std::vector<OverrideLayer> inner = layers;
                    const std::string name = peekName(list[i]);
                    // Overrides are matched by path when the child's body is read, so the path
                    // must be complete before readObject is called.
                    for (auto& l : inner) l.path = childPath(l.path, name);
                    if (auto child = readObject(list[i], std::move(inner), depth + 1)) desc->children.push_back(std::move(child));
                    ctx_.scope = ownScope;
                }
            }
        }
        return desc;
    }

    // name, tag, layer, active, position, rotation, scale; `withName` false for overrides.
    void readProperties(const JsonCursor& j, ObjectDesc& d, bool withName) {
        if (withName || j.has("name")) {
            if (j.has("name")) {
                FieldInfo f = propertyField("name");
                if (fieldcodec::read(f, j["name"], d.name, ctx_) && d.name.find_first_of("/:") != std::string::npos)
                    ctx_.problem(j["name"], "an object name cannot hold '/' or ':' (they separate reference paths)");
            }
        }
        if (j.has("tag")) {
            FieldInfo f = propertyField("tag");
            // The tag is looked up only when it was read as text, so a value of the wrong type
            // gives one problem and not two.
            if (fieldcodec::read(f, j["tag"], d.tag, ctx_) && !ctx_.project().hasTag(d.tag))
                ctx_.problem(j["tag"], "unknown tag \"" + d.tag + "\" (tags are listed in project.json)");
        }
        if (j.has("layer")) {
            JsonCursor c = j["layer"];
            // A layer is given by name or by number. An unknown name leaves the earlier layer in
            // place, and numbers go to the codec with the limits 0 and 31.
            if (c->is_string()) {
                const int index = ctx_.project().layerIndex(c->get<std::string>());
                if (index < 0) ctx_.problem(c, "unknown layer \"" + c->get<std::string>() + "\" (layers are named in project.json)");
                else d.layer = index;
            } else {
                FieldInfo f = propertyField("layer");
                f.min = 0;
                f.max = 31;
                fieldcodec::read(f, c, d.layer, ctx_);
            }
        }
        if (j.has("active")) {
            FieldInfo f = propertyField("active");
            fieldcodec::read(f, j["active"], d.active, ctx_);
        }
        if (j.has("position")) {
            FieldInfo f = propertyField("position");
            fieldcodec::read(f, j["position"], d.position, ctx_);
        }
        if (j.has("rotation")) {
            FieldInfo f = propertyField("rotation");
            fieldcodec::read(f, j["rotation"], d.rotation, ctx_);
        }
        if (j.has("scale")) {
            FieldInfo f = propertyField("scale");
            fieldcodec::read(f, j["scale"], d.scale, ctx_);
        }
    }

    // Creates the component at once and reads its fields into it, without needing a world. An
    // entry with a missing or unusable type is reported and skipped, so its fields are not looked
    // at.
    void readComponent(const JsonCursor& c, ObjectDesc& d) {
        if (!c->is_object() || !c.has("type") || !(*c)["type"].is_string()) {
            ctx_.problem(c, "wrong type: a component must be {\"type\": \"Name\", field: value, ...}");
            return;
        }
        const std::string typeName = c["type"]->get<std::string>();
        const ComponentType* type = ComponentRegistry::instance().find(typeName);
        if (!type) {
            ctx_.problem(c["type"], "unknown component \"" + typeName + "\"");
            return;
        }
        if (!type->create) {
            ctx_.problem(c["type"], "component \"" + typeName + "\" is a base class and cannot be placed");
            return;
        }
        ComponentDesc comp;
        comp.type = type;
        comp.staged = type->create();
        comp.raw = comp.staged.get();
        // Kept so that a missing required field, which has no position of its own, can be reported
        // at the component.
        comp.at = c;
        for (const auto& [key, value] : c->items()) {
            if (key == "type") continue;
            readField(*type, *comp.raw, c[key], key);
        }
        d.components.push_back(std::move(comp));
        // Keys are recorded even if their value was bad, so a required field with a wrong value is
        // not reported as missing as well.
        for (const auto& [key, value] : c->items()) given_[d.components.back().raw].insert(key);
    }

    // Shared by components and overrides. ctx_.scope must be the scope of the file that wrote the
    // value, because references are later looked up by scope.
    void readField(const ComponentType& type, Component& comp, const JsonCursor& value, const std::string& key) {
        // "enabled" is handled before the type's own fields are searched, so every component
        // accepts it. It is read into a local first, and a bad value leaves the component as it
        // was.
        if (key == "enabled") {
            FieldInfo f = propertyField("enabled");
            bool on = true;
            if (fieldcodec::read(f, value, on, ctx_)) comp.setEnabled(on);
            return;
        }
        const FieldInfo* field = type.field(key);
        if (!field) {
            ctx_.problemAtKey(value, "unknown field \"" + key + "\" on " + type.name + " (known: " + type.fieldNames() + ")");
            return;
        }
        field->read(*field, comp, value, ctx_);
    }

    // Applies one layer to one object if the layer has an entry for its path. It switches
    // ctx_.scope and does not restore it; readBody does that after the last layer.
    void applyOverride(OverrideLayer& layer, ObjectDesc& d) {
        if (!layer.overrides.has(layer.path)) return;
        // Marked before the type check: a malformed entry did find its object and should not be
        // called dangling too.
        layer.used->insert(layer.path);
        JsonCursor o = layer.overrides[layer.path];
        if (!o->is_object()) {
            ctx_.problem(o, "wrong type: an override wants {\"Component\": {field: value}, \"position\": ...}");
            return;
        }
        ctx_.scope = layer.scope;
        static const std::set<std::string> properties{"tag", "layer", "active", "position", "rotation", "scale"};
        readProperties(o, d, false);
        if (o.has("name")) ctx_.problemAtKey(o["name"], "an override cannot rename an object (rename the instance itself)");
        for (const auto& [key, value] : o->items()) {
            if (properties.count(key) || key == "name") continue;
            ComponentDesc* target = nullptr;
            // Components are matched by type name; if an object has two of one type, the first
            // takes the override.
            for (auto& comp : d.components)
                if (comp.type->name == key) {
                    target = &comp;
                    break;
                }
            JsonCursor fields = o[key];
            if (!target) {
                ctx_.problemAtKey(fields, "dangling reference: override names component \"" + key + "\", which \"" + d.name + "\" does not have");
                continue;
            }
            if (!fields->is_object()) {
                ctx_.problem(fields, "wrong type: override of " + key + " wants {field: value, ...}");
                continue;
            }
            for (const auto& [name, v] : fields->items()) {
                if (name == "type") {
                    ctx_.problemAtKey(fields[name], "an override cannot change a component's type");
                    continue;
                }
                // Writes into the component the template already filled, so fields the override
                // does not name keep their values.
                readField(*target->type, *target->raw, fields[name], name);
                // Counts as given for checkRequired, just like a field in the template itself.
                given_[target->raw].insert(name);
            }
        }
    }

    // Goes by the keys recorded in given_ and not by values, so a field set explicitly to its
    // default still counts as present.
    void checkRequired(const ObjectDesc& d) {
        for (const auto& comp : d.components)
            for (const FieldInfo& f : comp.type->fields)
                if (f.isRequired && !given_[comp.raw].count(f.name))
                    ctx_.problem(comp.at, "missing required field \"" + f.name + "\" of " + comp.type->name);
    }

    // Finds the object and component each "@" reference means, without touching a world. An entry
    // that fails keeps its null pair, but its problem is reported.
    void resolveReferences() {
        resolved_.assign(ctx_.references.size(), {nullptr, nullptr});
        for (size_t i = 0; i < ctx_.references.size(); ++i) {
            const ReferenceRequest& r = ctx_.references[i];
            const std::string shown = "@" + r.path;
            std::string objectPath = r.path, componentName;
            // "Door/Hinge:Motor" splits into object "Door/Hinge" and component "Motor". ":Motor"
            // leaves an empty object path, which means the root in a template and is a problem in
            // a scene.
            if (const size_t colon = r.path.rfind(':'); colon != std::string::npos) {
                objectPath = r.path.substr(0, colon);
                componentName = r.path.substr(colon + 1);
                if (componentName.empty()) {
                    ctx_.problem(r.at, "dangling reference: \"" + shown + "\" names no component after ':'");
                    continue;
                }
            }
            ObjectDesc* o = findObject(r, objectPath);
            if (!o) continue;
            if (r.wantsObject) {
                if (!componentName.empty()) {
                    ctx_.problem(r.at, "wrong component type: \"" + shown + "\" names a component, the field wants an object");
                    continue;
                }
                resolved_[i] = {o, nullptr};
                continue;
            }
            ComponentDesc* found = nullptr;
            for (auto& comp : o->components) {
                // A named component is matched by name alone. Without a name, the first component
                // that has the wanted action is taken, or, when no action is asked for, the first
                // that the field accepts.
                if (!componentName.empty() ? comp.type->name == componentName
                                           : (r.action.empty() ? r.accepts(*comp.raw) : comp.type->action(r.action) != nullptr)) {
                    found = &comp;
                    break;
                }
            }
            if (!found) {
                const std::string wanted = !componentName.empty() ? componentName : r.action.empty() ? r.wantedType : "with action \"" + r.action + "\"";
                ctx_.problem(r.at, "dangling reference: \"" + shown + "\": \"" + o->name + "\" has no component " + wanted);
                continue;
            }
            // Still needed after the search, because a match by name or by action has not been
            // tested against the type the field wants.
            if (!r.accepts(*found->raw)) {
                ctx_.problem(r.at, "wrong component type: \"" + shown + "\" is a " + found->type->name + ", the field wants " + r.wantedType);
                continue;
            }
            // Can fail only for a component chosen by name; the search by action has already made
            // sure of this.
            if (!r.action.empty() && !found->type->action(r.action)) {
                ctx_.problem(r.at, "unknown action \"" + r.action + "\" on " + found->type->name + " (\"" + shown + "\")");
                continue;
            }
            resolved_[i] = {o, found};
        }
    }

    // Walks the path one name at a time, reporting the first part that fails. Paths start at the
    // root names in a scene, but below the root object in a template, where "." or an empty path
    // is the root itself.
    ObjectDesc* findObject(const ReferenceRequest& r, const std::string& path) {
        if (r.scope < 0 || size_t(r.scope) >= scopes_.size()) return nullptr;
        const Scope& scope = scopes_[size_t(r.scope)];
        const std::string shown = "@" + r.path;
        ObjectDesc* at = nullptr;
        const std::vector<std::unique_ptr<ObjectDesc>>* level = scope.roots;
        if (scope.root) {
            at = scope.root;
            level = &scope.root->children;
            if (path == "." || path.empty()) return at;
        } else if (path.empty() || path == ".") {
            ctx_.problem(r.at, "dangling reference: \"" + shown + "\" names no object (a scene path starts with a root's name)");
            return nullptr;
        }
        size_t start = 0;
        // For "Door/Handle" the first turn takes "Door" and moves start to 5, the second takes
        // "Handle", finds no slash and stops. With <= a trailing slash still gives a last, empty
        // part, which is looked up like any other name.
        while (start <= path.size()) {
            const size_t slash = path.find('/', start);
            const std::string part = path.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
            ObjectDesc* next = nullptr;
            int matches = 0;
            // Counts every match instead of stopping at the first, so that equal names are
            // reported and the result does not depend on their order.
            for (const auto& child : *level)
                if (child->name == part && matches++ == 0) next = child.get();
            if (matches == 0) {
                ctx_.problem(r.at, "dangling reference: \"" + shown + "\" names no object \"" + part + "\"" +
                                       (at ? " under \"" + at->name + "\"" : ""));
                return nullptr;
            }
            if (matches > 1) {
                ctx_.problem(r.at, "ambiguous reference: \"" + shown + "\": " + std::to_string(matches) + " objects are named \"" + part + "\"");
                return nullptr;
            }
            at = next;
            level = &at->children;
            if (slash == std::string::npos) break;
            start = slash + 1;
        }
        return at;
    }

    // Template files named by fields are read (once) for their own problems.
    void checkTemplates() {
        for (const TemplateRequest& t : ctx_.templates) {
            // instances_ covers one session only, while validating_ is shared by all of them. If a
            // field in A names B and a field in B names A, both are marked when A comes up again.
            if (loader_.validating_.count(t.file)) {
                // Each copy would bring the template that copies it: growth without end.
                ctx_.problem(t.at, "template \"" + t.file + "\" is named from within itself (through template fields); "
                                   "templates cannot name each other in a circle");
                continue;
            }
            if (!std::filesystem::is_regular_file(loader_.resolve(t.file))) {
                ctx_.problem(t.at, "missing template file \"" + t.file + "\"");
                continue;
            }
            LoadReport sub;
            if (!loader_.validateAs(t.file, false, sub)) {
                // The problems keep their own file and position, and the report drops repeats when
                // two fields name the same template. The problem added after them shows which
                // field led there.
                for (const auto& p : sub.problems()) ctx_.report().add(p.file, p.at, p.message);
                ctx_.problem(t.at, "template \"" + t.file + "\" has problems");
            }
        }
    }

    // Makes the live object, then its children below it. Only the top object of a template goes
    // through createTemplate; its descendants are ordinary children.
    SceneObject* buildObject(ObjectDesc& d, World& world, SceneObject* parent, bool asTemplate) {
        SceneObject* o = asTemplate && !parent ? world.createTemplate(d.name) : world.createObject(d.name, parent);
        o->setTag(d.tag);
        o->setLayer(d.layer);
        o->transform().setLocalPosition(d.position);
        o->transform().setLocalRotation(d.rotation);
        o->transform().setLocalScale(d.scale);
        // Tag, layer and pose are set by now, so a component finds them in place when it is
        // attached. Ownership leaves the description here, while comp.raw still points at the
        // component.
        for (auto& comp : d.components) o->attach(std::move(comp.staged));
        for (auto& child : d.children) buildObject(*child, world, o, asTemplate);
        // The active flag is applied last, when the components and the whole subtree are in place.
        o->setActive(d.active);
        d.built = o;
        return o;
    }

    SceneLoader& loader_;
    LoadContext ctx_;
    // Owns every document read in this session. Cursors kept in components, layers and references
    // point into them, so entries are not removed.
    std::map<std::string, std::unique_ptr<LoadedFile>> files_;
    std::vector<std::string> instances_;  // template files being expanded, outermost first
    // References and layers store indexes into this, so entries are only added, even for instances
    // that are finished.
    std::deque<Scope> scopes_;
    std::vector<std::unique_ptr<ObjectDesc>> roots_;
    // One entry for each item of ctx_.references, in the same order, pointing into the tree under
    // roots_.
    std::vector<std::pair<ObjectDesc*, ComponentDesc*>> resolved_;
    std::map<const Component*, std::set<std::string>> given_;  // fields the data set, per component
};

SceneLoader::SceneLoader(std::filesystem::path assetsRoot, const ProjectSettings& project)
    : root_(std::move(assetsRoot)), project_(project) {}

// A relative path is taken from the assets folder and an absolute one is used as it is.
std::filesystem::path SceneLoader::resolve(const std::string& file) const {
    const std::filesystem::path p(file);
    return p.is_absolute() ? p : root_ / p;
}

// With assets in /game/assets, /game/assets/props/door.json is shown as props/door.json.
// /tmp/x.json would become ../../tmp/x.json, which starts with "..", so it is shown as given.
std::string SceneLoader::displayName(const std::string& file) const {
    const std::filesystem::path p(file);
    if (!p.is_absolute()) return p.generic_string();
    std::error_code ec;
    const auto rel = std::filesystem::relative(p, root_, ec);
    if (!ec && !rel.empty() && rel.native().rfind("..", 0) != 0) return rel.generic_string();
    return file;
}

// Accepts a scene or a template and builds nothing, so no world is needed.
bool SceneLoader::validate(const std::string& file, LoadReport& report) {
    return check(file, std::nullopt, report);
}

bool SceneLoader::check(const std::string& file, std::optional<bool> scene, LoadReport& report) {
    // The mark must be set for as long as readFile runs, since nested sessions started by
    // checkTemplates test it to find circles.
    validating_.insert(file);
    Session session(*this, report);
    const bool ok = session.readFile(file, scene);
    validating_.erase(file);
    return ok;
}

// All or nothing for the file itself: the world is not touched until the scene has been read
// without problems.
bool SceneLoader::buildScene(World& world, const std::string& file, LoadReport& report) {
    Session session(*this, report);
    validating_.insert(file);
    const bool ok = session.readFile(file, true);
    validating_.erase(file);
    if (!ok) return false;
    session.build(world, false, file);
    return true;
}

SceneObject* SceneLoader::templateObject(World& world, const std::string& file, LoadReport& report) {
    auto it = templates_.find({&world, file});
    // An entry whose Ref tests false does not count: the template is read and built again, and
    // build() replaces the entry.
    if (it != templates_.end() && it->second) return it->second.get();
    Session session(*this, report);
    validating_.insert(file);
    const bool ok = session.readFile(file, false);
    validating_.erase(file);
    // Null tells the caller that the template had problems, which are then in the report.
    if (!ok) return nullptr;
    return session.build(world, true, file);
}

} // namespace engine
