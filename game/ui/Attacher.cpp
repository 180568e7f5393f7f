/*
 * Directs a follower camera around the player's king, moving it further off as land, army and an
 * active claim grow. At the start it sets up a wide view of the field and stops the follower,
 * which resumes once the level plays. Each update then eases the follower's offset toward a
 * freshly computed one. When the king is gone, the component disables and destroys itself.
 */
#include "game/ui/Attacher.h"

#include <cmath>

#include <glm/geometric.hpp>

#include "engine/assets/ComponentRegistry.h"
#include "engine/render/Camera.h"
#include "engine/runtime/SceneObject.h"
#include "engine/runtime/World.h"
#include "game/core/Channel.h"
#include "game/core/Vector3Extensions.h"
#include "game/flow/Level.h"
#include "game/geometry/Claim.h"
#include "game/geometry/Territory.h"
#include "game/progression/Me.h"
#include "game/ui/Follower.h"
#include "game/ui/FollowerConfig.h"
#include "game/units/King.h"
#include "game/units/Kingdom.h"
#include "game/units/Kingdoms.h"
#include "game/units/UnitManager.h"

namespace game {

ENGINE_REGISTER_COMPONENT(Attacher, [](engine::FieldTable<Attacher>& t) {
    t.ref("follower", &Attacher::follower);
});

using Vector3Extensions::XZ;

// Without a player, a follower or a king it returns before subscribing and before _directing is
// set.
void Attacher::onStart() {
    Me* me = Me::me();
    Follower* f = follower.get();
    if (!me || !f) return;
    Kingdom* mine = me->kingdom.get();
    King* k = mine ? mine->king.get() : nullptr;
    if (!k) return;

    glm::vec3 sum(0.0f);
    for (const auto& kingdom : Kingdoms::All())
        if (kingdom) sum += kingdom->transform().position();
    const glm::vec3 c = 0.3f * sum;

    // king and fovM must be set before the first UpdateOffset call: it scales by fovM, and a null
    // king would make it destroy this component. A 60 degree view gives 0.5, a 30 degree view 1.
    king = k;
    if (const auto* camera = f->getComponent<engine::Camera>(); camera && camera->fieldOfView > 0.0f)
        fovM = 30.0f / camera->fieldOfView;

    const glm::vec3 p = me->transform().position();
    const glm::vec3 w{4.0f * (p.x - c.x), 0.0f, p.z - c.z};

    f->Follow(&k->object());
    f->LookAt(&k->object());
    f->ApplyTransform();
    f->positionOffset = UpdateOffset();

    // Back off along the view by the kingdoms' spread (wide counts four times: the screen is
    // tall) and slide from the player's kingdom toward the middle of the field.
    engine::Transform& camera = f->transform();
    const glm::vec3 u = UpdateOffset();
    const glm::vec3 forward = camera.forward();
    camera.translate(2.0f * u - glm::vec3(0.0f, 0.0f, 2.0f) - (p - c) - (glm::length(w) + 3.0f) * forward);

    f->Stop();
    _directing = true;
    Channel::Subscribe("Level.Playing", Response::Of(this, &Attacher::OnLevelPlaying));
    // Play may have begun before this first frame (a start asked for on boot).
    if (Level* level = Level::current(); level && level->isPlaying()) f->Resume();
}

void Attacher::onDestroy() {
    // Must name the same object and method as the subscription in onStart.
    Channel::Unsubscribe("Level.Playing", Response::Of(this, &Attacher::OnLevelPlaying));
}

void Attacher::OnLevelPlaying(engine::Component*) {
    if (Follower* f = follower.get()) f->Resume();
}

void Attacher::onUpdate() {
    if (!_directing) return;
    Follower* f = follower.get();
    if (!f || !f->enabled()) return;
    const glm::vec3 u = UpdateOffset();
    if (!_directing) return;  // the king is gone: the follower keeps its offsets
    // Moves a fifth of the remaining gap per update: a gap of 10 shrinks to 8, then 6.4.
    f->positionOffset += (u - f->positionOffset) * 0.2f;
}

// Adds three parts: a distance along the configured offset's direction, a shift toward the army
// and a look ahead where the king faces. Without a king the zero it returns is no offset, so
// onUpdate tests _directing again before using it.
glm::vec3 Attacher::UpdateOffset() {
    King* k = king.get();
    if (!k) {
        _directing = false;
        setEnabled(false);
        world().destroy(this);
        return glm::vec3(0.0f);
    }
    const glm::vec3 at = XZ(k->transform().position());
    const Kingdom* mine = k->kingdom.get();

    // The army's mean offset from the king, the king counted as one member at distance 0.
    const UnitManager* army = mine ? mine->units.get() : nullptr;
    const int n = army ? army->count() : 0;
    glm::vec3 m(0.0f);
    if (army)
        for (const auto& unit : *army)
            if (unit) m += XZ(unit->transform().position()) - at;
    // The divisor is at least 1, so a king without an army gives a zero mean.
    m /= static_cast<float>(n + 1);

    glm::vec3 c(0.0f);
    if (const Claim* claim = k->claim.get(); claim && claim->state == Claim::State::Active && claim->start && claim->end)
        c = XZ(claim->end->transform().position() - claim->start->transform().position());

    const Territory* land = mine ? mine->territory.get() : nullptr;
    // Dividing by the logarithm makes distance grow more slowly than land: area 10 adds about 1.1
    // and area 100 about 7.2. The + 3 keeps the logarithm above 1, so the division holds at area
    // 0. A claim 10 long adds 100 / 20 = 5.
    const float a = land ? land->area() : 0.0f;
    // A tiny land has no pull of its own (0 / ln 3 is 0).
    const float d = a / std::log(100.0f * a * a + 3.0f) + (m.x * m.x + (0.1f * m.z) * (0.1f * m.z)) / 200.0f +
                    glm::dot(c, c) / 20.0f;

    const FollowerConfig* config = follower ? follower->config.get() : nullptr;
    const glm::vec3 base = config ? config->positionOffset : glm::vec3(0.0f);
    const float baseLength = glm::length(base);
    // Without a configuration, or with a zero offset, there is no direction to normalize, and the
    // check avoids dividing by zero.
    const glm::vec3 o = baseLength > 1e-5f ? base / baseLength : glm::vec3(0.0f);
    // The shift gains weight with the army's size: none for 0 units, about 0.26 of the mean offset
    // for 7.
    const glm::vec3 h = 0.125f * std::log(static_cast<float>(n) + 1.0f) * m;
    const glm::vec3 forward = k->transform().forward();
    const float lookAhead = config ? config->rotationOffset.z : 0.0f;

    // The look ahead fades as the camera backs off: its factor is 4/3 at d = 0 and 4/6 at d = 30.
    return 0.25f * fovM * (o * d + h + forward * 4.0f * lookAhead / (d / 10.0f + 3.0f));
}

} // namespace game
