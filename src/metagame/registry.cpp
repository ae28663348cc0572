#include "game/game_registry.h"

#include "metagame/data_controller.h"
#include "platform/core/type_registry.h"

namespace kast {

void RegisterMetagameComponents() {
    ComponentRegistry::Register<DataController>("DataController");
}

} // namespace kast
