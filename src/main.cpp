#include <cstdio>

#include "game/game_registry.h"
#include "platform/app/app.h"
#include "platform/content/content.h"
#include "platform/content/engine_components.h"
#include "platform/core/log.h"
#include "platform/store/data_folder.h"
#include "platform/store/memory_preference_store.h"
#include "platform/store/preferences.h"
#include "platform/store/sqlite_preference_store.h"


int main(int argc, char** argv) {
    using namespace kast;
    AppOptions options;
    std::string error;
    if (!AppOptions::Parse(argc, argv, options, error)) {
        std::fprintf(stderr, "kast: %s\n%s", error.c_str(), AppOptions::Usage().c_str());
        return 2;
    }
    log::SetEnabled(true);
    if (!options.dataDir.empty() && !SetDataFolder(options.dataDir)) {
        std::fprintf(stderr, "kast: cannot use '%s' as the data folder\n", options.dataDir.c_str());
        return 2;
    }
    // A headless run starts from a clean slate unless it is given a data folder to play in.
    if (options.headless && options.dataDir.empty()) {
        Preferences::Use(std::make_unique<MemoryPreferenceStore>());
    } else {
        Preferences::Use(std::make_unique<SqlitePreferenceStore>(PreferenceFilePath()));
    }
    RegisterEngineComponents();
    RegisterGameComponents();

    App app(options);
    Content::InstallSceneLoader(app.world());
    std::string scene = options.scene.empty() ? "MainMenu" : options.scene;
    if (!app.world().LoadSceneNow(scene)) {
        log::Warning("starting with an empty world");
    }
    if (!options.screenshot.empty()) {
        return app.RunScreenshot(options.screenshot, options.seconds < 0 ? 1.0f : options.seconds) ? 0 : 1;
    }
    if (options.headless) {
        app.RunHeadless(nullptr, options.seconds < 0 ? 10.0f : options.seconds);
        std::printf("{\"outcome\":\"none\",\"seconds\":%.2f}\n", static_cast<double>(options.seconds));
        return 0;
    }
    return app.RunWindow("Kast");
}
