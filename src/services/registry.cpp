/*
 * Puts the ad and analytics components into the component registry, each under its own class name.
 */
#include "game/game_registry.h"
#include "platform/core/type_registry.h"
#include "services/ads_manager.h"
#include "services/my_analytic.h"

namespace kast {

void RegisterServiceComponents() {
    ComponentRegistry::Register<AdsManager>("AdsManager");
    ComponentRegistry::Register<MyAnalytic>("MyAnalytic");
}

} // namespace kast
