/*
 * Binds the component classes of the mechanics folder to the text names by which the component
 * registry finds them. ObjectPooler, for one, looks up its componentsToAdd entries there and
 * creates each component from the entry it gets back. The registration therefore has to run before
 * anything asks for one of these types by name.
 */
#include "game/game_registry.h"
#include "mechanics/chest.h"
#include "mechanics/child_unit.h"
#include "mechanics/gas_controller.h"
#include "mechanics/gems.h"
#include "mechanics/head_stick.h"
#include "mechanics/lava_controller.h"
#include "mechanics/level_hint.h"
#include "mechanics/matter_blob.h"
#include "mechanics/object_pooler.h"
#include "mechanics/object_pooler_manager.h"
#include "mechanics/rope_manager.h"
#include "mechanics/rope_node.h"
#include "mechanics/saw.h"
#include "mechanics/spawn_object.h"
#include "mechanics/stick_barrier.h"
#include "mechanics/tap_hint.h"
#include "mechanics/touch_manager.h"
#include "mechanics/unit.h"
#include "mechanics/water_collison.h"
#include "platform/core/type_registry.h"

namespace kast {

// A new component class needs its header above and a line here; without the line, a pool asked to
// add it logs a warning and goes on without it. Helpers that are not components, such as
// PhysicsLayers, have no place in the list.
void RegisterMechanicsComponents() {
    ComponentRegistry::Register<StickBarrier>("StickBarrier");
    ComponentRegistry::Register<HeadStick>("HeadStick");
    ComponentRegistry::Register<TouchManager>("TouchManager");
    ComponentRegistry::Register<Unit>("Unit");
    // The name is matched as text, so this spelling has to agree with the one used by whoever
    // looks the type up.
    ComponentRegistry::Register<WaterCollison>("WaterCollison");
    ComponentRegistry::Register<LavaController>("LavaController");
    ComponentRegistry::Register<Gems>("Gems");
    ComponentRegistry::Register<GasController>("GasController");
    ComponentRegistry::Register<ChildUnit>("ChildUnit");
    ComponentRegistry::Register<MatterBlob>("MatterBlob");
    ComponentRegistry::Register<SpawnObject>("SpawnObject");
    ComponentRegistry::Register<ObjectPooler>("ObjectPooler");
    ComponentRegistry::Register<ObjectPoolerManager>("ObjectPoolerManager");
    ComponentRegistry::Register<Chest>("Chest");
    ComponentRegistry::Register<Saw>("Saw");
    ComponentRegistry::Register<RopeManager>("RopeManager");
    ComponentRegistry::Register<RopeNode>("RopeNode");
    ComponentRegistry::Register<TapHint>("TapHint");
    ComponentRegistry::Register<LevelHint>("LevelHint");
}

} // namespace kast
