#pragma once
// Pieces the levellers share: swapping a piece of equipment for its band's model, placing the
// shoulders, and the pop a unit gives when its look changes.
#include <string>
#include <vector>

namespace engine {
class ModelRenderer;
class SceneObject;
} // namespace engine

namespace game::LevelLooks {

// Shows types[band] (the last one past the end) on `piece`; nothing without either.
void Wear(engine::ModelRenderer* piece, const std::vector<std::string>& types, int band);
// Each clavicle `spread` out from the spine along the rig's side axis (X; the left is -X).
void Spread(engine::SceneObject* left, engine::SceneObject* right, float spread);
// Finishes the object's running tweens and punches its scale: the look just changed.
void Pop(engine::SceneObject& object);

} // namespace game::LevelLooks
