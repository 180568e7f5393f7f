/*
 * Shared look changes for levelers, written so that a missing piece, model list or clavicle is
 * simply skipped.
 */
#include "game/units/LevelLooks.h"

#include <glm/vec3.hpp>

#include "engine/render/ModelRenderer.h"
#include "engine/runtime/SceneObject.h"
#include "engine/runtime/World.h"
#include "engine/tween/TweenSystem.h"

namespace game::LevelLooks {

void Wear(engine::ModelRenderer* piece, const std::vector<std::string>& types, int band) {
    if (!piece || types.empty()) return;
    // The index is held inside the list: with three types, band 7 picks index 2 and band -1 picks
    // index 0.
    const std::string& name = types[std::min(static_cast<size_t>(std::max(band, 0)), types.size() - 1)];
    // Adjusting again within the same band costs no rebuild.
    if (piece->model == name && piece->built()) return;
    piece->model = name;
    piece->build();
}

void Spread(engine::SceneObject* left, engine::SceneObject* right, float spread) {
    if (left) left->transform().setLocalPosition({-spread, 0.0f, 0.0f});
    if (right) right->transform().setLocalPosition({spread, 0.0f, 0.0f});
}

void Pop(engine::SceneObject& object) {
    auto& tweens = engine::TweenSystem::of(object.world());
    // Ends a pop still running, so quick repeated calls don't stack punches.
    tweens.complete(&object);
    tweens.punchScale(object, glm::vec3(0.2f), 0.3f, 2, 0.75f);
}

} // namespace game::LevelLooks
