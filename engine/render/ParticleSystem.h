#pragma once
// A particle effect: what the game asks of it (play, stop, bursts, emission shape, rate) and
// the particles it makes, simulated with the world's clock in the engine (also headless) so
// that what plays is the same with or without a window. The renderer only draws them.
#include <cstdint>
#include <vector>

#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include "engine/mesh/Mesh.h"
#include "engine/render/Material.h"
#include "engine/runtime/Component.h"
#include "engine/runtime/Random.h"

namespace engine {

class ParticleSystem : public Component {
    ENGINE_COMPONENT(ParticleSystem)
public:
    // Between minCount and maxCount particles at once, `time` seconds after play, and again
    // every `interval` seconds for `cycleCount` times in all (0: for as long as it plays).
    struct Burst {
        float time = 0.0f;   // seconds after play
        // Counts may be fractional: each cycle draws between them and rounds.
        float minCount = 30.0f;
        float maxCount = 30.0f;
        int cycleCount = 1;
        float interval = 0.01f;  // seconds between cycles
    };
    struct Particle {
        glm::vec3 position;  // world
        glm::vec3 velocity;
        float age = 0.0f;
        float lifetime = 1.0f;
        float size = 0.1f;
    };

    float emissionRate = 10.0f;           // particles per second while playing
    float emissionRateMultiplier = 1.0f;  // scales emissionRate
    bool playOnAwake = false;
    bool looping = true;                  // false: emission ends `duration` seconds after play
    float duration = 1.0f;
    float startLifetime = 0.6f;           // seconds, each particle 50% to 100% of it
    float startSpeed = 2.0f;              // world units a second, outward and upward
    float startSize = 0.12f;              // world units
    float gravity = 6.0f;                 // downward acceleration
    int maxParticles = 1000;
    std::vector<Burst> bursts;
    // Level data lists burst sizes; each becomes a burst of that many particles when created
    // (up to the matching burstMaxCounts entry when given), repeated `burstCycles` times
    // `burstInterval` seconds apart.
    std::vector<int> burstCounts;
    std::vector<int> burstMaxCounts;
    int burstCycles = 1;
    float burstInterval = 0.1f;
    // Emission from the vertices of this mesh (in the effect's local frame); none: a point.
    MeshPtr shapeMesh;
    MaterialPtr material;

    void play();
    // Emission ends; the particles out live their time.
    void stop() { playing_ = false; }
    bool isPlaying() const { return playing_; }
    // Particles emitted at once, outside any burst.
    void emit(int count);
    void clear() { particles_.clear(); }

    // Advances by `dt` seconds: emission, then motion and ageing (what the frame loop does).
    void simulate(float dt);

    const std::vector<Particle>& particles() const { return particles_; }
    int playCount() const { return playCount_; }  // how often play() was called
    int emitted() const { return emitted_; }      // particles made so far, by any means

    // The particles as small solids (world space), rebuilt on each call that follows a step.
    const MeshPtr& mesh();

protected:
    void onCreate() override;
    void onUpdate() override;

private:
    void spawn(int count);

    bool playing_ = false;
    int playCount_ = 0;
    int emitted_ = 0;
    float playTime_ = 0.0f;        // seconds since play
    float rateCarry_ = 0.0f;       // a fraction of a particle owed by the rate
    std::vector<int> cyclesDone_;  // per burst
    std::vector<Particle> particles_;
    Random random_{0x5eed};        // its own: effects never move the game's random sequence
    MeshPtr mesh_;
    bool meshDirty_ = true;
};

} // namespace engine
