#include "game/game_registry.h"

#include "platform/core/type_registry.h"

namespace kast {

void RegisterMetagameComponents() {}

} // namespace kast
