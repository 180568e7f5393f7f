/*
 * Sounds are synthesised from recipes rather than loaded: on creation each cue and the music are
 * rendered once and stored in the global mixer under a name. Play later looks a cue up by that
 * same name, so creation has to come before the first cue can be heard. The mute choice lives in
 * the mixer and is mirrored in the key-value store, from which creation restores it.
 */
#include "game/ui/SoundBoard.h"

#include <array>

#include "engine/assets/ComponentRegistry.h"
#include "engine/audio/AudioMixer.h"
#include "engine/storage/KeyValueStore.h"

namespace game {

ENGINE_REGISTER_COMPONENT(SoundBoard, [](engine::FieldTable<SoundBoard>&) {});

namespace {

using engine::Tone;
using engine::Wave;

// A short plucked note: quick attack, release over most of its length.
Tone note(float hz, float at, float length, float gain = 1.0f, Wave wave = Wave::Triangle) {
    // The equal pitches mean no glide. A note of 0.18 s gets a release of 0.144 s.
    return Tone{wave, hz, hz, at, length, 0.01f, length * 0.8f, gain};
}

// The order must match the Cue values, which index this table; the names are also the mixer's
// keys.
constexpr std::array<std::string_view, size_t(SoundBoard::Cue::Count)> kNames = {
    "claim", "cut", "blades", "arrow", "coin", "purchase", "victory", "defeat"};

} // namespace

std::string_view SoundBoard::Name(Cue cue) {
    const size_t i = size_t(cue);
    // A value outside the table, Count included, gives an empty name.
    return i < kNames.size() ? kNames[i] : std::string_view();
}

engine::SoundRecipe SoundBoard::Recipe(Cue cue) {
    switch (cue) {
    case Cue::ClaimClosed:  // a rising major arpeggio: land won
        // The fourth note sounds together with the third, an octave above the first, as a quiet
        // shimmer.
        return {{note(523, 0, 0.18f), note(659, 0.07f, 0.18f), note(784, 0.14f, 0.3f), note(1047, 0.14f, 0.3f, 0.4f, Wave::Sine)}, 0.7f};
    case Cue::TrailCut:  // a falling snap
        return {{Tone{Wave::Square, 900, 120, 0, 0.22f, 0.002f, 0.15f, 0.6f}, Tone{Wave::Noise, 6000, 1500, 0, 0.12f, 0.001f, 0.1f, 0.5f}}, 0.6f};
    case Cue::Blades:  // metal on metal: bright noise over two clashing partials
        return {{Tone{Wave::Noise, 12000, 7000, 0, 0.08f, 0.001f, 0.07f, 0.7f}, Tone{Wave::Sine, 2480, 2400, 0, 0.18f, 0.001f, 0.17f, 0.35f},
                 Tone{Wave::Sine, 3720, 3650, 0, 0.14f, 0.001f, 0.13f, 0.25f}}, 0.35f};
    case Cue::Arrow:  // a whoosh
        return {{Tone{Wave::Noise, 2500, 5500, 0, 0.2f, 0.06f, 0.12f, 1.0f}}, 0.25f};
    case Cue::Coin:  // the classic two-note ding
        // The second tone starts at 0.07 s, just as the first ends.
        return {{Tone{Wave::Square, 988, 988, 0, 0.07f, 0.002f, 0.02f, 0.4f}, Tone{Wave::Square, 1319, 1319, 0.07f, 0.25f, 0.002f, 0.22f, 0.4f}}, 0.35f};
    case Cue::Purchase:  // a bright chord
        return {{note(784, 0, 0.35f), note(988, 0.04f, 0.35f), note(1175, 0.08f, 0.4f)}, 0.6f};
    case Cue::Victory:  // a little fanfare
        return {{note(523, 0, 0.16f), note(659, 0.16f, 0.16f), note(784, 0.32f, 0.16f), note(1047, 0.48f, 0.7f),
                 note(659, 0.48f, 0.7f, 0.5f), note(784, 0.48f, 0.7f, 0.5f)}, 0.8f};
    case Cue::Defeat:  // a slow fall
        // Each step overlaps the next by 0.05 s, and the last tone slides from 330 down to 250 Hz.
        return {{note(392, 0, 0.35f), note(370, 0.3f, 0.35f), note(349, 0.6f, 0.35f), Tone{Wave::Triangle, 330, 250, 0.9f, 0.9f, 0.01f, 0.7f, 1.0f}}, 0.7f};
    // Count is no sound and gets the empty recipe below.
    case Cue::Count: break;
    }
    return {};
}

engine::SoundRecipe SoundBoard::Music() {
    // Sixteen bars of a soft pentatonic walk over a drone, four notes a bar: 16 s, looped.
    static constexpr float scale[] = {262, 294, 330, 392, 440, 523, 587, 659};
    // Indices into scale, one per bar, so each has to stay within 0..7.
    static constexpr int walk[] = {0, 2, 4, 2, 3, 5, 4, 2, 1, 3, 5, 7, 6, 4, 3, 1};
    engine::SoundRecipe r;
    r.peak = 0.8f;
    for (int bar = 0; bar < 16; ++bar) {
        // A bar lasts one second, so its number is also its start time.
        const float t = float(bar);
        const int root = walk[bar];
        // The drone holds for the whole bar, an octave below the root.
        r.tones.push_back(note(scale[root] * 0.5f, t, 1.0f, 0.5f, Wave::Sine));
        for (int beat = 0; beat < 4; ++beat) {
            // The four beats add 0, 2, 2 and 4 steps to the root, wrapping within the scale: root
            // 6 plays places 6, 0, 0 and 2.
            const int k = (root + (beat % 2 == 0 ? 0 : 2) + beat / 2 * 2) % 8;
            // Notes start 0.25 s apart and last 0.35 s, so they run into each other.
            r.tones.push_back(note(scale[k], t + beat * 0.25f, 0.35f, 0.25f));
        }
    }
    return r;
}

void SoundBoard::Play(Cue cue, float volume) { engine::AudioMixer::global().play(Name(cue), volume); }

bool SoundBoard::Muted() { return engine::AudioMixer::global().muted(); }

void SoundBoard::SetMuted(bool muted) {
    engine::AudioMixer::global().setMuted(muted);
    // Written at once, so the next creation finds the choice.
    engine::KeyValueStore::global().setInt(mutedKey, muted ? 1 : 0);
}

void SoundBoard::onCreate() {
    engine::AudioMixer& mixer = engine::AudioMixer::global();
    // Done before the early return, so the choice is restored even when there is nothing to load.
    // With nothing stored the sound is on.
    mixer.setMuted(engine::KeyValueStore::global().getInt(mutedKey, 0) != 0);
    // The mixer is global and may already hold the sounds from an earlier board. The music is
    // added last, so its presence means the cues are there too, and the loop is not started twice.
    if (!mixer.outputOpen() || mixer.hasSound(musicName)) return;
    for (size_t i = 0; i < size_t(Cue::Count); ++i)
        mixer.addSound(std::string(Name(Cue(i))), engine::synthesize(Recipe(Cue(i)), engine::AudioMixer::sampleRate));
    mixer.addSound(musicName, engine::synthesize(Music(), engine::AudioMixer::sampleRate));
    mixer.playLoop(musicName, musicVolume);
}

} // namespace game
