#include "platform/content/engine_components.h"

#include "platform/core/type_registry.h"
#include "platform/render/camera.h"

namespace kast {

void RegisterEngineComponents() {
    ComponentRegistry::Register<Camera>("Camera");
}

} // namespace kast
