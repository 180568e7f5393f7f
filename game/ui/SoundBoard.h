#pragma once
// The game's sounds: made at start-up from recipes (no files), played by cue from wherever
// the event happens, under a quiet looping tune. Lives on the main module, across levels.
// Nothing is made and nothing sounds while no output is open (headless runs); cues are still
// counted by the mixer. Whether the sound is off is kept in the store under `mutedKey`.
#include <string_view>

#include "engine/audio/Synth.h"
#include "engine/runtime/Component.h"

namespace game {

class SoundBoard : public engine::Component {
    ENGINE_COMPONENT(SoundBoard)
public:
    enum class Cue { ClaimClosed, TrailCut, Blades, Arrow, Coin, Purchase, Victory, Defeat, Count };
    static constexpr const char* mutedKey = "Settings.SoundOff";
    static constexpr const char* musicName = "music";
    static constexpr float musicVolume = 0.12f;

    static void Play(Cue cue, float volume = 1.0f);
    static std::string_view Name(Cue cue);
    static engine::SoundRecipe Recipe(Cue cue);
    static engine::SoundRecipe Music();

    static bool Muted();
    // Switches the sound and keeps the choice in the store.
    static void SetMuted(bool muted);

protected:
    void onCreate() override;
};

} // namespace game
