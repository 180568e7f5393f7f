#pragma once
// A kingdom's flag in the ranking: its symbol and a patch of its colour.
#include <string>

#include "engine/runtime/Component.h"
#include "engine/runtime/Ref.h"

namespace engine {
class CanvasImage;
class CanvasText;
} // namespace engine

namespace game {

class Kingdom;

class Flag : public engine::Component {
    ENGINE_COMPONENT(Flag)
public:
    // The symbol is shown as a pictogram of the font until the canvas draws sprites.
    engine::Ref<engine::CanvasText> symbol;
    engine::Ref<engine::CanvasImage> color;

    void Show(const Kingdom& k);
    // The pictogram shown for a symbol's name ("lion", "eagle", ...).
    static std::string Glyph(const std::string& symbol);
};

} // namespace game
