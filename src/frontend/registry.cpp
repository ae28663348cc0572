#include "frontend/event_popup_done.h"
#include "frontend/screenshot.h"
#include "frontend/showcase_orbit.h"
#include "frontend/sound_manager.h"
#include "game/game_registry.h"
#include "platform/core/type_registry.h"

namespace kast {

void RegisterFrontendComponents() {
    ComponentRegistry::Register<SoundManager>("SoundManager");
    ComponentRegistry::Register<EventPopupDone>("EventPopupDone");
    ComponentRegistry::Register<screenshot>("screenshot");
    ComponentRegistry::Register<ShowcaseOrbit>("ShowcaseOrbit");
}

} // namespace kast
