/*
 * Renders a recipe into one buffer: each tone is added sample by sample as gain times envelope
 * times wave, then the sum is scaled to the recipe's peak. The buffer is sized first, from the
 * latest tone end. The noise state starts from a fixed seed and runs on from tone to tone, which
 * keeps the result repeatable.
 */
#include "engine/audio/Synth.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>

namespace engine {

namespace {

// The wave at phase p (in cycles); noise takes its value from `held`.
float waveAt(Wave w, double p, float held) {
    const double f = p - std::floor(p);
    switch (w) {
    case Wave::Sine: return float(std::sin(2.0 * std::numbers::pi * f));
    case Wave::Triangle: return float(f < 0.5 ? 4.0 * f - 1.0 : 3.0 - 4.0 * f);
    case Wave::Square: return f < 0.5 ? 1.0f : -1.0f;
    case Wave::Saw: return float(2.0 * f - 1.0);
    case Wave::Noise: return held;
    }
    return 0.0f;
}

float envelope(const Tone& t, float s) {
    float e = 1.0f;
    if (t.attack > 0.0f && s < t.attack) e = s / t.attack;
    const float left = t.length - s;
    // The smaller of the two fades wins where they overlap; halfway through an attack e is 0.5, so
    // the result is 0.25.
    if (t.release > 0.0f && left < t.release) e = std::min(e, std::max(left, 0.0f) / t.release);
    return e * e;  // squared: the fade sounds even to the ear
}

} // namespace

std::vector<float> synthesize(const SoundRecipe& recipe, int sampleRate) {
    if (sampleRate <= 0) return {};
    float end = 0.0f;
    for (const Tone& t : recipe.tones) end = std::max(end, t.at + std::max(t.length, 0.0f));
    std::vector<float> out(size_t(std::ceil(end * float(sampleRate))), 0.0f);
    const double step = 1.0 / double(sampleRate);
    uint32_t seed = 0x9E3779B9u;
    for (const Tone& t : recipe.tones) {
        if (t.length <= 0.0f) continue;
        const size_t first = size_t(std::max(t.at, 0.0f) * float(sampleRate));
        const size_t count = size_t(t.length * float(sampleRate));
        // Pitches of at least 1 Hz keep the ratio below finite and positive; a glide from 440 to
        // 880 passes about 622 Hz halfway.
        const double a = std::max(1.0, double(t.startHz)), b = std::max(1.0, double(t.endHz));
        double phase = 0.0, heldPhase = 0.0;
        float held = 0.0f;
        for (size_t i = 0; i < count && first + i < out.size(); ++i) {
            const float s = float(double(i) * step);
            const double hz = a * std::pow(b / a, double(s) / double(t.length));
            // Summing the phase step by step keeps the wave continuous while the pitch glides.
            phase += hz * step;
            if (t.wave == Wave::Noise && phase - heldPhase >= 1.0) {
                heldPhase = std::floor(phase);
                seed ^= seed << 13;
                seed ^= seed >> 17;
                seed ^= seed << 5;
                // Noise holds each value for about one cycle, and is silent until the first cycle
                // is complete.
                held = float(seed) / float(UINT32_MAX) * 2.0f - 1.0f;
            }
            out[first + i] += t.gain * envelope(t, s) * waveAt(t.wave, phase, held);
        }
    }
    if (recipe.peak > 0.0f) {
        float top = 0.0f;
        for (float v : out) top = std::max(top, std::abs(v));
        if (top > 0.0f)
            for (float& v : out) v *= recipe.peak / top;
    }
    return out;
}

} // namespace engine
