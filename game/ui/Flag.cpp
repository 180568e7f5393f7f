#include "game/ui/Flag.h"

#include "engine/assets/ComponentRegistry.h"
#include "engine/canvas/CanvasImage.h"
#include "engine/canvas/CanvasText.h"
#include "game/units/Kingdom.h"

namespace game {

ENGINE_REGISTER_COMPONENT(Flag, [](engine::FieldTable<Flag>& t) {
    t.ref("symbol", &Flag::symbol);
    t.ref("color", &Flag::color);
});

void Flag::Show(const Kingdom& k) {
    if (symbol) symbol->text = k.Symbol();
    if (color)
        if (const engine::MaterialPtr& m = k.Color()) color->color = m->color;
}

} // namespace game
