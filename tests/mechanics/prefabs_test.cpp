#include "mech_rig.h"
#include "platform/content/content.h"

#include <filesystem>

namespace kast {
namespace {

// Every template the level designers are given builds on its own, without content errors.
TEST(MechanicsPrefabs, EveryTemplateBuilds) {
    GameHarness h;
    const std::filesystem::path folder = std::filesystem::path(Content::Root()) / "prefabs" / "mechanics";
    int built = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        if (entry.path().extension() != ".json") {
            continue;
        }
        const std::string name = "mechanics/" + entry.path().stem().string();
        EXPECT_NE(h.Spawn(name), nullptr) << name;
        ++built;
    }
    EXPECT_GT(built, 0);
    h.Frames(2);
}

} // namespace
} // namespace kast
