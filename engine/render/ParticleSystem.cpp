/*
 * Simulates particles on the CPU and turns the living ones into a single mesh. play() resets the
 * emission clock and counters; each update then runs simulate(), which emits from bursts and the
 * steady rate through spawn(), moves and ages the particles, and removes the dead. Particles live
 * in world space from birth, so moving the object later does not drag them along. Steps and spawns
 * mark the mesh dirty, and mesh() rebuilds it only when asked.
 */
#include "engine/render/ParticleSystem.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/assets/ComponentRegistry.h"
#include "engine/render/PrimitiveMesh.h"
#include "engine/runtime/Transform.h"
#include "engine/runtime/World.h"

namespace engine {

ENGINE_REGISTER_COMPONENT(ParticleSystem, [](FieldTable<ParticleSystem>& t) {
    t.field("emissionRate", &ParticleSystem::emissionRate).atLeast(0);
    t.field("emissionRateMultiplier", &ParticleSystem::emissionRateMultiplier).atLeast(0);
    t.field("playOnAwake", &ParticleSystem::playOnAwake);
    t.field("looping", &ParticleSystem::looping);
    t.field("duration", &ParticleSystem::duration).range(0.01, 1000);
    t.field("startLifetime", &ParticleSystem::startLifetime).range(0.01, 100);
    t.field("startSpeed", &ParticleSystem::startSpeed).range(0, 100);
    t.field("startSize", &ParticleSystem::startSize).range(0, 10);
    t.field("gravity", &ParticleSystem::gravity).range(-100, 100);
    t.field("maxParticles", &ParticleSystem::maxParticles).range(0, 100000);
    t.field("bursts", &ParticleSystem::burstCounts).atLeast(0);
    t.field("burstMaxCounts", &ParticleSystem::burstMaxCounts).atLeast(0);
    t.field("burstCycles", &ParticleSystem::burstCycles).range(0, 10000);
    t.field("burstInterval", &ParticleSystem::burstInterval).range(0.001, 1000);
});

void ParticleSystem::onCreate() {
    // Bursts already set by code win over the level data's lists. With counts {5, 8} and maximums
    // {9}, the first burst draws 5 to 9 and the second, having no maximum, gives exactly 8.
    if (bursts.empty())
        for (size_t i = 0; i < burstCounts.size(); ++i) {
            const int count = burstCounts[i];
            const int most = i < burstMaxCounts.size() ? std::max(burstMaxCounts[i], count) : count;
            bursts.push_back({0.0f, float(count), float(most), burstCycles, burstInterval});
        }
    if (playOnAwake) play();
}

// Living particles stay when play() is called again; only the clock, the rate's remainder and the
// burst counters start over.
void ParticleSystem::play() {
    playing_ = true;
    ++playCount_;
    playTime_ = 0.0f;
    rateCarry_ = 0.0f;
    cyclesDone_.assign(bursts.size(), 0);
}

void ParticleSystem::emit(int count) {
    if (count > 0) spawn(count);
}

void ParticleSystem::onUpdate() {
    // A stopped effect keeps stepping until its last particle has died.
    if (!playing_ && particles_.empty()) return;
    simulate(world().time().deltaTime);
}

void ParticleSystem::simulate(float dt) {
    if (dt < 0.0f) dt = 0.0f;
    if (playing_) {
        // The clock moves before the bursts are tested, so a burst at time 0 fires on the first
        // step.
        playTime_ += dt;
        // Bursts changed since play() (the claim resizes its burst) keep their counters.
        cyclesDone_.resize(bursts.size(), 0);
        for (size_t i = 0; i < bursts.size(); ++i) {
            const Burst& b = bursts[i];
            // The floor keeps each cycle later than the one before, so the catch-up loop below
            // comes to an end for a counted burst.
            const float interval = std::max(b.interval, 0.001f);
            int& done = cyclesDone_[i];
            // One long step makes up for every cycle it passed: with an interval of 0.1 and a
            // first step of 0.35, the cycles at 0, 0.1, 0.2 and 0.3 all fire, if the count allows.
            while ((b.cycleCount <= 0 || done < b.cycleCount) && playTime_ >= b.time + float(done) * interval) {
                // Fractional counts: a draw between the two, rounded (0.6 to 1 gives 1 mostly).
                const float lo = std::max(0.0f, std::min(b.minCount, b.maxCount));
                const float hi = std::max(0.0f, std::max(b.minCount, b.maxCount));
                spawn(static_cast<int>(std::lround(random_.range(lo, hi))));
                ++done;
                if (b.cycleCount <= 0 && done > 100000) break;  // a zero-length endless burst
            }
        }
        // The remainder makes slow rates work at any frame rate: 10 a second at steps of 0.016
        // adds 0.16 each time, so the seventh step reaches 1.12, spawns one and keeps 0.12.
        rateCarry_ += emissionRate * emissionRateMultiplier * dt;
        const int due = int(std::floor(rateCarry_));
        rateCarry_ -= float(due);
        spawn(due);
        // Tested after emission, so the step that reaches the duration still emits.
        if (!looping && playTime_ >= duration) playing_ = false;
    }
    for (Particle& p : particles_) {
        p.age += dt;
        // Velocity changes before position, so the new speed already counts in this step.
        // Particles spawned above are moved and aged by the full step too.
        p.velocity.y -= gravity * dt;
        p.position += p.velocity * dt;
    }
    std::erase_if(particles_, [](const Particle& p) { return p.age >= p.lifetime; });
    meshDirty_ = true;
}

void ParticleSystem::spawn(int count) {
    if (count <= 0) return;
    emitted_ += count;
    // Room is zero, not negative, when the limit was lowered below the living count. With 990
    // alive and a limit of 1000, a burst of 30 adds 10.
    const int room = std::max(0, maxParticles - int(particles_.size()));
    count = std::min(count, room);
    const glm::mat4 toWorld = transform().localToWorldMatrix();
    const bool cloud = shapeMesh && !shapeMesh->vertices.empty();
    for (int i = 0; i < count; ++i) {
        Particle p;
        const glm::vec3 local = cloud ? shapeMesh->vertices[size_t(random_.range(0, int(shapeMesh->vertices.size())))]
                                      : glm::vec3(0.0f);
        p.position = glm::vec3(toWorld * glm::vec4(local, 1.0f));
        glm::vec3 dir = random_.onUnitSphere();
        // The height is now at least 0.5, so the vector has a length and normalizing it cannot
        // divide by zero.
        dir.y = std::abs(dir.y) + 0.5f;  // sparks fly up and out
        p.velocity = glm::normalize(dir) * startSpeed * random_.range(0.5f, 1.0f);
        p.lifetime = startLifetime * random_.range(0.5f, 1.0f);
        p.size = startSize * random_.range(0.7f, 1.0f);
        particles_.push_back(p);
    }
    meshDirty_ = true;
}

const MeshPtr& ParticleSystem::mesh() {
    // Someone else still holding the mesh, such as a draw item, keeps the old one unchanged; the
    // new particles go into a fresh mesh.
    if (!mesh_ || mesh_.use_count() > 1) {
        mesh_ = std::make_shared<Mesh>();
        mesh_->name = "Particles";
        meshDirty_ = true;
    }
    if (!meshDirty_) return mesh_;
    Mesh& m = *mesh_;
    m.clear();
    m.subMeshes.resize(1);
    // Six corners for each diamond.
    m.vertices.reserve(particles_.size() * 6);
    for (const Particle& p : particles_) {
        // Shrinks to a third as it dies: sparks fade out by size.
        const float shrink = 1.0f - 0.67f * p.age / std::max(p.lifetime, 1e-4f);
        // Positions are already in world space, so a translation is enough. A size of 0.12 gives a
        // half extent of 0.06 at birth and about 0.02 at the end.
        PrimitiveMesh::diamond(m, 0, glm::translate(glm::mat4(1.0f), p.position), 0.5f * p.size * shrink);
    }
    m.recalculateBounds();
    m.markChanged();
    meshDirty_ = false;
    return mesh_;
}

} // namespace engine
