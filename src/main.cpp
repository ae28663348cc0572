#include "frontend/menu_controller.h"
#include "frontend/quality_settings.h"
#include "game/game_manager.h"
#include "game/game_registry.h"
#include "game/utils.h"
#include "metagame/data_controller.h"
#include "platform/app/app.h"
#include "platform/app/input_script.h"
#include "platform/content/content.h"
#include "platform/content/engine_components.h"
#include "platform/core/log.h"
#include "platform/core/time.h"
#include "platform/store/data_folder.h"
#include "platform/store/memory_preference_store.h"
#include "platform/store/preferences.h"
#include "platform/store/sqlite_preference_store.h"
#include "services/local_services.h"

#include <cstdio>
#include <string>

namespace {

const char* OutcomeName(kast::GameManager* gm) {
    using kast::GameManager;
    if (gm == nullptr) {
        return "none";
    }
    // The panel tells; before it shows, a state set by the level's own ending does.
    switch (gm->panelLook()) {
    case GameManager::PanelLook::Win:
        return "win";
    case GameManager::PanelLook::Lose:
        return "lose";
    case GameManager::PanelLook::None:
        break;
    }
    if (gm->gameState == GameManager::GAMESTATE::WIN) {
        return "win";
    }
    if (gm->gameState == GameManager::GAMESTATE::LOSE) {
        return "lose";
    }
    return "none";
}

// One line of JSON about the level being played.
void PrintResult(double seconds) {
    using namespace kast;
    GameManager* gm = GameManager::Instance;
    // Built by appending: GCC 12 warns falsely (-Wrestrict) on the concatenated form.
    std::string state = "null";
    if (gm != nullptr) {
        state = "\"";
        state += GameManager::kGameStateNames[static_cast<int>(gm->gameState)];
        state += '"';
    }
    std::printf(
        "{\"outcome\":\"%s\",\"gameState\":%s,\"coins\":%d,\"seconds\":%.2f,\"level\":%d,\"template\":%d}\n",
        OutcomeName(gm), state.c_str(), Utils::currentCoin, seconds, Utils::LEVEL_INDEX + 1,
        gm != nullptr ? gm->loadedTemplate() : -1);
}

// Every way a run can fail before it plays: a line on stderr and exit code 2.
int Refuse(const std::string& message) {
    std::fprintf(stderr, "kast: %s\n", message.c_str());
    return 2;
}

} // namespace

int main(int argc, char** argv) {
    using namespace kast;
    AppOptions options;
    std::string error;
    if (!AppOptions::Parse(argc, argv, options, error)) {
        std::fprintf(stderr, "kast: %s\n%s", error.c_str(), AppOptions::Usage().c_str());
        return 2;
    }
    if (options.help) {
        std::fputs(AppOptions::Usage().c_str(), stdout);
        return 0;
    }
    if (options.version) {
        std::printf("kast %s\n", App::Version());
        return 0;
    }
    log::SetEnabled(true);
    const std::string content = options.contentDir.empty() ? Content::LocateRoot() : options.contentDir;
    if (!Content::IsContentFolder(content)) {
        return Refuse(options.contentDir.empty() ? "no content folder found beside the game; name one with --content DIR"
                                                 : "'" + content + "' is no content folder (it holds no scenes/)");
    }
    Content::SetRoot(content);
    if (options.verbose) {
        log::Info("content from ", content);
    }
    if (!options.dataDir.empty() && !SetDataFolder(options.dataDir)) {
        return Refuse("cannot use '" + options.dataDir + "' as the data folder");
    }
    InputScript script;
    if (!options.inputFile.empty() && !InputScript::Load(options.inputFile, script, error)) {
        return Refuse(error);
    }
    // A headless run starts from a clean slate unless it is given a data folder to play in.
    const bool keepFiles = !((options.headless || !options.screenshot.empty()) && options.dataDir.empty());
    // Ads, analytics and remote configuration, until the app has gone.
    LocalServices services;
    if (!services.Install({options.ads, options.analyticsEndpoint, options.remoteConfig, keepFiles}, error)) {
        std::fprintf(stderr, "kast: %s\n", error.c_str());
        return 2;
    }
    if (!keepFiles) {
        Preferences::Use(std::make_unique<MemoryPreferenceStore>());
    } else {
        Preferences::Use(std::make_unique<SqlitePreferenceStore>(PreferenceFilePath()));
    }
    RegisterEngineComponents();
    RegisterGameComponents();

    // A game played in a window keeps quiet; headless runs, screenshots and --verbose keep the log.
    DataController::switchesLogOff = !options.verbose && !options.headless && options.screenshot.empty();
    MenuController::startPanel = options.panel;

    App app(options);
    Content::InstallSceneLoader(app.world());
    // Settings and progress; the menu reads them again each time it starts.
    Utils::LoadGameData();
    QualitySettings::Apply();
    std::string scene = options.scene.empty() ? GameManager::kMenuScene : options.scene;
    if (options.level > 0) {
        // Straight into level N: the progress moves there, as if the player had reached it.
        GameManager::SetLevelToPlay(options.level - 1);
        if (options.scene.empty()) {
            scene = GameManager::kPlayScene;
        }
    }
    if (scene != GameManager::kMenuScene) {
        // The menu scene creates the save hub; a run that starts elsewhere creates it here, so
        // that it plays with the player's coins and hero and keeps what it earns.
        app.world().CreateObject("DataController").AddComponent<DataController>();
    }
    if (!app.world().LoadSceneNow(scene)) {
        return Refuse("the scene '" + scene + "' cannot be loaded");
    }
    if (!options.screenshot.empty()) {
        float seconds = options.seconds < 0 ? 1.0f : options.seconds;
        // Touches from a script are played first, then the frame is taken.
        if (!script.actions.empty()) {
            app.RunHeadless(&script, seconds);
            seconds = 0.0f;
        }
        return app.RunScreenshot(options.screenshot, seconds) ? 0 : Refuse("cannot write " + options.screenshot);
    }
    if (options.headless) {
        double start = Time::time;
        // Plays until the end-of-level panel shows, or for the given seconds.
        app.RunHeadless(
            options.inputFile.empty() ? nullptr : &script, options.seconds < 0 ? 10.0f : options.seconds,
            [] { return GameManager::Instance != nullptr && GameManager::Instance->PanelShowing(); });
        PrintResult(Time::time - start);
        return 0;
    }
    const int code = app.RunWindow("Kast");
    return code == 0 ? 0 : Refuse("no window could be opened");
}
