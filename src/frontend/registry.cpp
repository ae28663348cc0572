/*
 * Enters the frontend's component classes in the component registry, each under a text name, so
 * that they can be looked up by name.
 */
#include "frontend/event_popup_done.h"
#include "frontend/menu_controller.h"
#include "frontend/popup_panel.h"
#include "frontend/screenshot.h"
#include "frontend/setting_panel.h"
#include "frontend/showcase_orbit.h"
#include "frontend/sound_manager.h"
#include "game/game_registry.h"
#include "platform/core/type_registry.h"

namespace kast {

void RegisterFrontendComponents() {
    // Each name is spelled exactly like its class, including the lower-case screenshot; a changed
    // spelling would no longer match content that uses it.
    ComponentRegistry::Register<SoundManager>("SoundManager");
    ComponentRegistry::Register<EventPopupDone>("EventPopupDone");
    ComponentRegistry::Register<screenshot>("screenshot");
    ComponentRegistry::Register<ShowcaseOrbit>("ShowcaseOrbit");
    ComponentRegistry::Register<MenuController>("MenuController");
    ComponentRegistry::Register<PopupPanel>("PopupPanel");
    ComponentRegistry::Register<SettingPanel>("SettingPanel");
}

} // namespace kast
