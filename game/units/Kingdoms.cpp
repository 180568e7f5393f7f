#include "game/units/Kingdoms.h"

#include "engine/assets/ComponentRegistry.h"
#include "engine/runtime/SceneObject.h"
#include "game/flow/Level.h"
#include "game/progression/Me.h"
#include "game/units/Kingdom.h"

namespace game {

ENGINE_REGISTER_COMPONENT(Kingdoms, [](engine::FieldTable<Kingdoms>& t) {
    t.ref("neutral", &Kingdoms::neutral);
});

namespace {
engine::Ref<Kingdoms> gInstance;
const std::vector<engine::Ref<Kingdom>> kNone;
}  // namespace

Kingdoms* Kingdoms::instance() { return gInstance.get(); }

const std::vector<engine::Ref<Kingdom>>& Kingdoms::All() {
    Kingdoms* r = instance();
    return r ? r->all : kNone;
}

Kingdom* Kingdoms::Neutral() {
    Kingdoms* r = instance();
    return r ? r->neutral.get() : nullptr;
}

void Kingdoms::Remove(Kingdom* k) {
    Kingdoms* r = instance();
    if (!r || !k) return;
    // Only the kingdom's own slot: the neutral kingdom has no slot, and its unset index
    // must not empty someone else's.
    const size_t i = static_cast<size_t>(k->index);
    if (k->index >= 0 && i < r->all.size() && r->all[i].get() == k) r->all[i] = nullptr;
    if (k->object().getComponent<Me>()) {
        if (Level* level = Level::current()) level->Fail("Your kingdom has fallen");
        r->setEnabled(false);
    }
}

void Kingdoms::onCreate() {
    gInstance = this;
    const auto& children = transform().children();
    // The neutral kingdom is one of the children and takes no slot.
    all.assign(children.empty() ? 0 : children.size() - 1, nullptr);
    int i = 0;
    for (const engine::Transform* child : children) {
        Kingdom* k = child->object().getComponent<Kingdom>();
        if (!k || k == neutral.get()) continue;
        k->index = i;
        // Without the neutral kingdom among the children, the last kingdom still gets a slot.
        if (static_cast<size_t>(i) >= all.size()) all.resize(static_cast<size_t>(i) + 1);
        all[static_cast<size_t>(i)] = k;
        ++i;
    }
}

void Kingdoms::onUpdate() {
    if (all.empty()) return;
    int alive = 0;
    for (const auto& k : all)
        if (k) ++alive;
    if (alive != 1) return;
    if (Level* level = Level::current()) level->Finish();
    setEnabled(false);
}

void Kingdoms::onDestroy() {
    if (gInstance.get() == this) gInstance = nullptr;
}

} // namespace game
