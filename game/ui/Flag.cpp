/*
 * Fills a flag from a kingdom: Glyph turns the symbol's name into text, and the patch copies the
 * colour of the kingdom's material. Either reference may be unset.
 */
#include "game/ui/Flag.h"

#include <cctype>
#include <string>
#include <utility>

#include "engine/assets/ComponentRegistry.h"
#include "engine/canvas/CanvasImage.h"
#include "engine/canvas/CanvasText.h"
#include "game/units/Kingdom.h"

namespace game {

ENGINE_REGISTER_COMPONENT(Flag, [](engine::FieldTable<Flag>& t) {
    t.ref("symbol", &Flag::symbol);
    t.ref("color", &Flag::color);
});

std::string Flag::Glyph(const std::string& symbol) {
    // Heraldic names to pictograms of the interface font; others show their initial.
    static const std::pair<const char*, const char*> glyphs[] = {
        {"lion", "\u265B"}, {"eagle", "\u269C"}, {"oak", "\u2663"}, {"sun", "\u2600"}, {"star", "\u2605"}, {"none", ""}};
    // The match is exact and case-sensitive; "none" gives an empty text, while an unlisted "bear"
    // falls through to "B".
    for (const auto& [name, glyph] : glyphs)
        if (symbol == name) return glyph;
    if (symbol.empty()) return {};
    // The cast matters because toupper is undefined for negative char values.
    return std::string(1, char(std::toupper(static_cast<unsigned char>(symbol[0]))));
}

void Flag::Show(const Kingdom& k) {
    if (symbol) symbol->text = Glyph(k.Symbol());
    // A kingdom without a material leaves the patch's colour as it was.
    if (color)
        if (const engine::MaterialPtr& m = k.Color()) color->color = m->color;
}

} // namespace game
