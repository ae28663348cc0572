// The level catalogue: any text, read as the game reads levels/catalogue.json; whatever it holds,
// the template chosen for any level index is one of the catalogue's, or none when it is empty.
#include "fuzz/fuzz_support.h"

#include "game/level_config.h"
#include "platform/content/content_limits.h"
#include "platform/core/json_text.h"
#include "platform/core/random.h"

#include <cstring>

using namespace kast;

extern "C" int LLVMFuzzerInitialize(int* /*argc*/, char*** /*argv*/) {
    fuzz::QuietHeadless();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Eight bytes of level indices first, then the catalogue's text.
    int32_t indices[2] = {0, 0};
    const size_t head = std::min(size, sizeof indices);
    std::memcpy(indices, data, head);
    Json doc;
    std::string error;
    if (!ParseJsonText(fuzz::Text(data + head, size - head), doc, error, ContentLimits::Text())) {
        return 0;
    }
    const LevelConfig config = LevelConfig::Read(doc, "levels/catalogue.json");
    Random::InitState(static_cast<uint64_t>(indices[0]));
    for (int chosen : {config.TemplateForLevel(indices[0]), config.TemplateAtStart(indices[0], indices[1])}) {
        fuzz::Check(config.Count() == 0 ? chosen == -1 : config.IsValidIndex(chosen),
                    "a level was given a template outside the catalogue");
    }
    return 0;
}
