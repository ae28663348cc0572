// The level and prefab loader: any text, read as a content file is read, then built as a
// template into a world with every component type of the game, and played for a few frames.
// A text the reader refuses must leave the world as it was; nothing may throw or crash.
#include "fuzz/fuzz_support.h"

#include "game/game_registry.h"
#include "platform/content/content.h"
#include "platform/content/content_limits.h"
#include "platform/content/engine_components.h"
#include "platform/core/json_text.h"

using namespace kast;

extern "C" int LLVMFuzzerInitialize(int* /*argc*/, char*** /*argv*/) {
    fuzz::QuietHeadless();
    RegisterEngineComponents();
    RegisterGameComponents();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Json doc;
    std::string error;
    if (!ParseJsonText(fuzz::Text(data, size), doc, error, ContentLimits::Text())) {
        return 0;
    }
    World world;
    ContentErrors errors;
    SceneObject* root = Content::Build(world, doc, "levels/fuzz.json", nullptr, &errors);
    fuzz::CheckNoInternalFault(errors);
    if (root == nullptr) {
        fuzz::Check(world.objects().empty(), "a refused template left objects behind");
        return 0;
    }
    for (int i = 0; i < 3; ++i) {
        world.Frame(1.0f / 60.0f);
    }
    return 0;
}
