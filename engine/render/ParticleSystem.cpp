#include "engine/render/ParticleSystem.h"

#include "engine/assets/ComponentRegistry.h"

namespace engine {

ENGINE_REGISTER_COMPONENT(ParticleSystem, [](FieldTable<ParticleSystem>& t) {
    t.field("emissionRate", &ParticleSystem::emissionRate).atLeast(0);
    t.field("emissionRateMultiplier", &ParticleSystem::emissionRateMultiplier).atLeast(0);
    t.field("playOnAwake", &ParticleSystem::playOnAwake);
    t.field("bursts", &ParticleSystem::burstCounts).atLeast(0);
});

void ParticleSystem::onCreate() {
    if (bursts.empty())
        for (int count : burstCounts) bursts.push_back({0.0f, count, count, 1});
    if (playOnAwake) play();
}

void ParticleSystem::play() {
    playing_ = true;
    ++playCount_;
}

void ParticleSystem::emit(int count) {
    if (count > 0) emitted_ += count;
}

} // namespace engine
