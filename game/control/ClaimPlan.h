#pragma once
// A rival's claim plan, made a slice at a time over as many frames as it needs: ragged
// circles round the corners of its land, each cut to the island, and of those with the own
// land cut out the best by area x (10 x enemy towers inside + 1); the plan is that piece's
// corners outside the own land grown by one. Every random draw is made, and the land, the
// island, the towers and the king's place are copied, when the plan begins: however its work
// is spread, the plan comes out the same.
#include <optional>
#include <stdexcept>
#include <vector>

#include <glm/vec3.hpp>

#include "game/geometry/PolygonHelper.h"

namespace engine {
class Random;
}

namespace game {

class ClaimPlan {
public:
    // A polygon step found nothing to work on: the plan is given up.
    struct Failed : std::runtime_error {
        using std::runtime_error::runtime_error;
    };

    // A circle's part on the island, before the own land is cut out. A circle that lies wholly
    // inside the island is its own part: `whole`, its outline still the circle's, and
    // Clipper's intersection (the same region) is made only for a part that gets cut.
    struct Piece {
        Polygon outline;
        bool whole = false;
    };

    // `own` is the own land, `island` the land nobody holds (not empty), `towers` the enemy
    // buildings, `at` the king's place; courage and the danger push size the circles.
    ClaimPlan(Polygon own, const Polygon& island, std::vector<glm::vec3> towers, const glm::vec3& at, float courage,
              const glm::vec3& react, engine::Random& random);

    // Goes on with the plan until about `budget` units of work are spent (a unit is one
    // polygon operation on one circle) or the plan is made. True once it is made. Throws
    // Failed, or what Clipper throws.
    bool Advance(int budget);
    bool done() const { return stage_ == Stage::Done; }
    // The made plan: the loop to walk, or none when no piece is big enough.
    const std::optional<std::vector<glm::vec3>>& path() const { return path_; }

    // The candidate to walk: among those of more than 5 square units, the one with the highest
    // area x (10 x towers inside + 1), of equal ones the later; none when none is big enough.
    static std::optional<Polygon> ChooseCandidate(const std::vector<std::optional<Polygon>>& candidates,
                                                  const std::vector<glm::vec3>& towers);
    // What ChooseCandidate gives for the parts with the own land cut out of each, cutting only
    // the parts that could still win: a cut is never larger than its part less what the own
    // land covers of it, nor holds more towers.
    static std::optional<Polygon> ChooseCut(const std::vector<std::optional<Piece>>& parts, const Polygon& island,
                                            const Polygon& own, const std::vector<glm::vec3>& towers,
                                            int* cuts = nullptr);

private:
    // A frame's share of the work: the first step of a slice always runs, a later one only
    // while the slice has room for it.
    struct Slice {
        int budget;
        int spent = 0;
        bool take(int cost) {
            if (spent > 0 && spent + cost > budget) return false;
            spent += cost;
            return true;
        }
    };

    // ChooseCut's walk, resumable: the parts by their bound, best first.
    struct Choice {
        struct Bound {
            size_t index;
            float most;    // the most the part's cut can score
            float area;    // the part's
            float factor;  // 10 x the towers on it + 1
        };
        std::vector<Bound> bounds;
        size_t next = 0;
        bool shared = false;  // the next part's own-land bound is passed
        std::optional<Polygon> best;
        float bestScore = 0.0f;
        size_t bestIndex = 0;
        int cuts = 0;

        Choice(const std::vector<std::optional<Piece>>& parts, const std::vector<glm::vec3>& towers);
        // True once every part that could win has been weighed.
        bool Advance(const std::vector<std::optional<Piece>>& parts, const Polygon& island, const Polygon& own,
                     const std::vector<glm::vec3>& towers, Slice& slice);
    };

    enum class Stage { Parts, Bounds, Choose, Path, Done };

    Stage stage_ = Stage::Parts;
    Polygon own_;
    Polygon island_;
    std::vector<glm::vec3> towers_;
    std::vector<Polygon> circles_;
    bool reversed_ = false;
    std::optional<std::optional<Polygon>> inner_;  // the island shrunk by 0.25, made once
    std::vector<std::optional<Piece>> parts_;
    std::optional<Choice> choice_;
    std::optional<std::vector<glm::vec3>> path_;
};

} // namespace game
