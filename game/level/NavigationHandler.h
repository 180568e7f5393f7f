#pragma once
// Builds the soldiers' walking surface once, from the geometry present before the first frame
// (the island is built during level set-up).
#include "engine/navigation/NavSurface.h"
#include "engine/runtime/Component.h"
#include "engine/runtime/Ref.h"

namespace game {

class NavigationHandler : public engine::Component {
    ENGINE_COMPONENT(NavigationHandler)
public:
    static constexpr int kPathfindingBudget = 150;  // search iterations per frame

    static NavigationHandler* handler();  // the last one created
    engine::Ref<engine::NavSurface> surface;

    void UpdateSurface();

protected:
    void onCreate() override;
    void onStart() override;

private:
    static engine::Ref<NavigationHandler> handler_;
};

} // namespace game
