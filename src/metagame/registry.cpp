/*
 * Enters the meta-game components in the ComponentRegistry, each class under a text name. The
 * function has to run before any of these names is looked up.
 */
#include "game/game_registry.h"
#include "metagame/achievment_panel.h"
#include "metagame/bouder_achievment.h"
#include "metagame/castle_panel.h"
#include "metagame/daily_gift_panel.h"
#include "metagame/data_controller.h"
#include "metagame/reward_item.h"
#include "metagame/skin_shop_item.h"
#include "metagame/skin_shop_manager.h"
#include "metagame/slot_manager.h"
#include "metagame/time_manager.h"
#include "platform/core/type_registry.h"

namespace kast {

void RegisterMetagameComponents() {
    // The string is the lookup key and the template argument the class behind it. Renaming a class
    // leaves its key alone, but changing a key breaks every place that still uses the old text.
    ComponentRegistry::Register<DataController>("DataController");
    ComponentRegistry::Register<SkinShopManager>("SkinShopManager");
    ComponentRegistry::Register<SkinShopItem>("SkinShopItem");
    ComponentRegistry::Register<AchievmentPanel>("AchievmentPanel");
    ComponentRegistry::Register<BouderAchievment>("BouderAchievment");
    ComponentRegistry::Register<DailyGiftPanel>("DailyGiftPanel");
    ComponentRegistry::Register<RewardItem>("RewardItem");
    ComponentRegistry::Register<CastlePanel>("CastlePanel");
    ComponentRegistry::Register<CastleRoulette>("CastleRoulette");
    // This key starts in lower case, like its class; keep the spelling exact.
    ComponentRegistry::Register<timeManager>("timeManager");
    ComponentRegistry::Register<SlotManager>("SlotManager");
    ComponentRegistry::Register<animatorBtn>("animatorBtn");
}

} // namespace kast
