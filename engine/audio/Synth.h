#pragma once
// Sounds made from a recipe instead of read from files: layers of tones (sine, triangle,
// square, saw or noise), each gliding in pitch and shaped by a linear attack and a release,
// summed and scaled to a peak. The same recipe always gives the same samples.
#include <vector>

namespace engine {

enum class Wave { Sine, Triangle, Square, Saw, Noise };

struct Tone {
    Wave wave = Wave::Sine;
    float startHz = 440.0f;   // pitch at the start; for noise, how often it picks a new value
    float endHz = 440.0f;     // pitch at the end, reached by an exponential glide
    float at = 0.0f;          // seconds from the start of the sound
    float length = 0.2f;      // seconds, attack and release included
    float attack = 0.005f;    // seconds of linear fade-in
    float release = 0.1f;     // seconds of fade-out at the end
    float gain = 1.0f;
};

struct SoundRecipe {
    std::vector<Tone> tones;
    float peak = 0.9f;  // the loudest sample's magnitude after scaling (0 keeps the raw sum)
};

// Mono samples in -1..1 at `sampleRate`, as long as the latest tone's end.
std::vector<float> synthesize(const SoundRecipe& recipe, int sampleRate);

} // namespace engine
