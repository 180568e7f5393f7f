#pragma once
// What the player did in the running level; a value, copied whenever it is handed out.
#include <cstdint>

namespace game {

struct Stats {
    float area = 0.0f;        // land gained: the sum of single gains above 0.25 (losses not subtracted)
    int32_t enlisted = 0;     // soldiers that joined the player's kingdom
    int32_t kills = 0;        // enemy soldiers last hit by the player's side
    int32_t casualities = 0;  // the player's soldiers that died
    float playTime = 0.0f;    // seconds since startTime, brought up to date when read
    float startTime = 0.0f;   // engine time when the record was made

    // playTime = now - startTime.
    void SetTime(float now);
};

} // namespace game
