#pragma once
// The boot step: before the first scene loads, creates the main module (the event channel,
// the loader, ...), which lives for the whole run.
namespace engine {
class SceneObject;
class World;
} // namespace engine

namespace game {

class Main {
public:
    static constexpr const char* moduleName = "Main Module";

    // Logs "Loading Main", instances the resource "Main" as "Main Module" and keeps it across
    // scene loads. Null (with the problem logged) when the resource cannot be loaded.
    static engine::SceneObject* Load(engine::World& world);
};

} // namespace game
