#include "platform/content/engine_components.h"

#include "platform/audio/sound_source.h"
#include "platform/core/type_registry.h"
#include "platform/render/camera.h"

namespace kast {

void RegisterEngineComponents() {
    ComponentRegistry::Register<Camera>("Camera");
    ComponentRegistry::Register<SoundSource>("SoundSource");
}

} // namespace kast
