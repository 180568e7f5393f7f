#pragma once
// Directs the main camera's follower. Before play it places the camera for an overview of
// the kingdoms and holds it still; on "Level.Playing" the follower glides to the player's
// king and chases it, and every frame the framing widens or narrows with the player's land,
// the spread of the army and the length of the open claim.
#include <glm/vec3.hpp>

#include "engine/runtime/Component.h"
#include "engine/runtime/Ref.h"

namespace game {

class Follower;
class King;

class Attacher : public engine::Component {
    ENGINE_COMPONENT(Attacher)
public:
    engine::Ref<Follower> follower;  // the camera's
    engine::Ref<King> king;          // the player's, found before the first frame
    float fovM = 1.0f;               // 30 / the camera's vertical field of view in degrees

    // The framing offset for the follower; zero (and the director gone) once the king is.
    glm::vec3 UpdateOffset();

protected:
    void onStart() override;
    void onUpdate() override;
    void onDestroy() override;

private:
    void OnLevelPlaying(engine::Component* source);
    bool _directing = false;  // set up with a profile; without one it does nothing
};

} // namespace game
