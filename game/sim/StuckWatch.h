#pragma once
// Watches the kings of an autoplayed level for one that no longer gets anywhere: a king that
// has stayed within `reach` of one spot for `patience` seconds of play counts as stuck. Each
// stuck spell is logged once, "[Autoplay] Stuck king: NAME at (X, Z) for S s", and counted.
#include <string>
#include <unordered_map>

#include <glm/vec3.hpp>

namespace game {

class StuckWatch {
public:
    float reach = 1.5f;      // world units a king must move to count as getting somewhere
    float patience = 45.0f;  // seconds of play

    // Looks at every living king of the registry; `now` is the game clock.
    void Observe(double now);
    int stuckCount() const { return stuck_; }

private:
    struct Spot {
        glm::vec3 at{0.0f};
        double since = 0.0;
        bool reported = false;
        bool seen = false;
    };
    std::unordered_map<std::string, Spot> spots_;
    int stuck_ = 0;
};

} // namespace game
