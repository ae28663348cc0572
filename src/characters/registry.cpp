/*
 * Enters the character components in ComponentRegistry, each class under a string that spells its
 * own name.
 */
#include "characters/change_dir_controller.h"
#include "characters/enemy_manager.h"
#include "characters/enemy_melee.h"
#include "characters/enemy_monster.h"
#include "characters/enemy_range.h"
#include "characters/head_enemy.h"
#include "characters/head_player.h"
#include "characters/hostage_manager.h"
#include "characters/player_manager.h"
#include "characters/sword.h"
#include "game/game_registry.h"
#include "platform/core/type_registry.h"

namespace kast {

// The strings are separate from the C++ names, so renaming a class does not change the name it is
// registered under. EnemyBase is entered beside the more specific enemies, as a component in its
// own right. A new component needs its header above and a line here.
void RegisterCharacterComponents() {
    ComponentRegistry::Register<PlayerManager>("PlayerManager");
    ComponentRegistry::Register<HeadPlayer>("HeadPlayer");
    ComponentRegistry::Register<Sword>("Sword");
    ComponentRegistry::Register<ChangeDirController>("ChangeDirController");
    ComponentRegistry::Register<HostageManager>("HostageManager");
    ComponentRegistry::Register<EnemyBase>("EnemyBase");
    ComponentRegistry::Register<EnemyMelee>("EnemyMelee");
    ComponentRegistry::Register<EnemyRange>("EnemyRange");
    ComponentRegistry::Register<EnemyMonster>("EnemyMonster");
    ComponentRegistry::Register<EnemyManager>("EnemyManager");
    ComponentRegistry::Register<HeadEnemy>("HeadEnemy");
}

} // namespace kast
