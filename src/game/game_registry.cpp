/*
 * Fans one call out to the six per-folder registration functions, in a fixed order.
 */
#include "game/game_registry.h"

namespace kast {

void RegisterGameComponents() {
    RegisterGameFlowComponents();
    RegisterMechanicsComponents();
    RegisterCharacterComponents();
    RegisterMetagameComponents();
    RegisterFrontendComponents();
    RegisterServiceComponents();
}

} // namespace kast
