#pragma once
// Lives in the main module: holds the saved level number, maps level numbers to scenes and
// loads the level scene. Scene 0 is the start-up scene; level n < levelCount opens scene n,
// later levels loop over scenes loopStart .. levelCount - 1.
#include <cstdint>
#include <string>

#include "engine/runtime/Component.h"
#include "engine/runtime/Ref.h"

namespace game {

class Loader : public engine::Component {
    ENGINE_COMPONENT(Loader)
public:
    static constexpr const char* defaultLevelStoreKey = "Level.027!5#";

    std::string levelStoreKey = defaultLevelStoreKey;  // per-object setting
    int loopStart = 4;                                 // per-object setting, at least 1
    int levelCount = 1;   // scenes in the build, set when the loader is created
    int levelNumber = 1;  // 1-based

    // The registered loader, or null.
    static Loader* loader();
    // The registered loader's levelNumber (1 without one).
    static int Level();
    // The registered loader's levelCount (1 without one).
    static int Count();

    // Empties the channel, seeds the global generator for the current level and asks for
    // the level's scene in place of the open one. Refused (logged) when the scene list
    // cannot hold the level.
    static void Reload();
    // Stores `num` as the saved level number; the next Reload opens it.
    static void Next(int num);

    // The scene of `level` with `count` scenes looping from `loopStart`; -1 when there is
    // none (level below 1, or a level past the list while the list holds no more scenes
    // than loopStart).
    static int SceneIndex(int level, int count, int loopStart);
    // level x 47389 + 877, wrapping like the 32-bit arithmetic it was made with.
    static int32_t Seed(int level);

    // Developer command: saves the open scene's index as the level number.
    void SetLevel();

    // Why this loader refused to boot (the scene list too short for loopStart); empty
    // when it booted or never tried.
    const std::string& bootProblem() const { return _bootProblem; }

protected:
    void onCreate() override;

private:
    std::string _bootProblem;

    static engine::Ref<Loader> _loader;
};

} // namespace game
