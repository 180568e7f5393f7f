/*
 * Two small components whose public members give a loader many kinds of value to fill, from plain
 * numbers to references, a mesh and lists. TestWalker also records what happened to it: a count of
 * Reset calls and a flag taken in onCreate.
 */
#pragma once
// Components registered for the loader tests only (real game components come from game/).
#include <string>
#include <vector>

#include "engine/assets/ComponentRegistry.h"
#include "engine/assets/EventHook.h"
#include "engine/mesh/Mesh.h"
#include "engine/runtime/SceneObject.h"

namespace assetstest {

class TestBeacon : public engine::Component {
    ENGINE_COMPONENT(TestBeacon)
public:
    int power = 1;  // registered as required
};

class TestWalker : public engine::Component {
    ENGINE_COMPONENT(TestWalker)
public:
    enum class Mood { Calm, Angry };

    float speed = 3.0f;
    int count = 1;
    bool brave = false;
    std::string label = "walker";
    glm::vec3 home{0.0f};
    glm::vec4 colour{1.0f};
    glm::quat facing{1.0f, 0.0f, 0.0f, 0.0f};
    Mood mood = Mood::Calm;
    engine::Ref<engine::SceneObject> target;
    engine::Ref<TestBeacon> beacon;
    std::vector<engine::Ref<TestWalker>> friends;
    engine::Ref<engine::SceneObject> prefab;
    engine::MeshPtr outline;
    engine::EventHook onDone;
    std::vector<float> weights;

    int resets = 0;
    bool beaconSetWhenCreated = false;
    void Reset() { ++resets; }

protected:
    // Samples the reference at creation, so a beacon assigned later leaves the flag false.
    void onCreate() override { beaconSetWhenCreated = static_cast<bool>(beacon); }
};

} // namespace assetstest
