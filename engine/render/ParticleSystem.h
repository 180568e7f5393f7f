#pragma once
// A particle effect as plain data: what the game asked of it (play, stop, bursts, emission
// shape, rate). The renderer turns it into particles; the game only writes and reads this.
#include <vector>

#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/runtime/Component.h"

namespace engine {

class ParticleSystem : public Component {
    ENGINE_COMPONENT(ParticleSystem)
public:
    // A number of particles emitted at once, `cycleCount` times, when the effect plays.
    struct Burst {
        float time = 0.0f;   // seconds after play
        // Counts may be fractional: the drawn count rounds, so 0.6 to 1 gives 1 mostly.
        float minCount = 30.0f;
        float maxCount = 30.0f;
        int cycleCount = 1;
        float repeatInterval = 0.01f;  // seconds between cycles
    };

    float emissionRate = 10.0f;           // particles per second while playing
    float emissionRateMultiplier = 1.0f;  // scales emissionRate
    bool playOnAwake = false;
    std::vector<Burst> bursts;
    // Level data lists burst sizes; each becomes a burst of that many particles when created.
    std::vector<int> burstCounts;
    // Emission from the vertices of this mesh (in the effect's local frame); none: a point.
    MeshPtr shapeMesh;
    MaterialPtr material;

    void play();
    void stop() { playing_ = false; }
    bool isPlaying() const { return playing_; }
    // Particles emitted at once, outside any burst.
    void emit(int count);

    int playCount() const { return playCount_; }  // how often play() was called
    int emitted() const { return emitted_; }      // particles asked for through emit()

protected:
    void onCreate() override;

private:
    bool playing_ = false;
    int playCount_ = 0;
    int emitted_ = 0;
};

} // namespace engine
