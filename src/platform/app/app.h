#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/app/driver.h"
#include "platform/app/window_state.h"
#include "platform/core/world.h"
#include "platform/render/renderer.h"

#ifndef KAST_VERSION
#define KAST_VERSION "0.0.0"
#endif

namespace kast {

// What the command line asks of a run.
struct AppOptions {
    std::string dataDir;        // --data-dir DIR
    int level = -1;             // --level N (1-based level number), -1 when not given
    bool headless = false;      // --headless: no window, scripted input, JSON out
    std::string inputFile;      // --input FILE: timed touches (see InputScript)
    float seconds = -1.0f;      // --seconds S: how long a headless run or screenshot plays
    std::string screenshot;     // --screenshot FILE: render offscreen to a PNG and exit
    std::string scene;          // --scene NAME: start in this scene
    std::string panel;          // --panel NAME: the menu opens this panel at once (screenshots)
    int width = 540;            // --width / --height: window or offscreen size in pixels
    int height = 960;
    uint64_t seed = 1;          // --seed N
    bool verbose = false;       // --verbose: keep the engine log on
    std::vector<std::string> ads;  // --ads KEY=VALUE (repeatable): one ad network setting
    std::string analyticsEndpoint; // --analytics-endpoint URL: where analytics batches are sent
    std::string remoteConfig;      // --remote-config URL: file:// or http(s):// source of remote values
    std::string contentDir;        // --content DIR: play this content folder instead of the installed one
    bool help = false;             // --help: print the usage and stop
    bool version = false;          // --version: print the version and stop

    // Reads argv; false with `error` set on an unknown option, a missing or empty value, or a
    // value out of range. A run that fails here exits with code 2.
    static bool Parse(int argc, char** argv, AppOptions& out, std::string& error);
    static std::string Usage();
};

// Runs the world: a window with real time, an offscreen screenshot, or a headless scripted play.
class App {
public:
    explicit App(AppOptions options);
    ~App();

    World& world() { return m_world; }
    const AppOptions& options() const { return m_options; }

    // A window until the player closes it. Returns the process exit code.
    int RunWindow(const std::string& title);
    // Plays `seconds` at 60 frames per second offscreen, then writes one frame to `path`.
    bool RunScreenshot(const std::string& path, float seconds);
    // Plays with no window and no pixels; `stop` (checked every frame) may end it early.
    void RunHeadless(const InputScript* script, float seconds, const std::function<bool()>& stop = {});

    // The app version shown in settings: the project's version in the build.
    static const char* Version() { return KAST_VERSION; }
    // Opens a link in the system browser; false when the platform cannot.
    static bool OpenUrl(const std::string& url);
    // Asks for the next rendered frame to be written to `path` (the developer capture), drawn
    // again offscreen at `scale` times the screen's size.
    static void CaptureScreen(const std::string& path, int scale = 1);
    // Ends the window run after the current frame, as closing the window does (the game is told
    // it pauses and quits first, so it saves).
    static void RequestQuit() { s_quitRequested = true; }

private:
    void RenderFrame(Renderer& renderer);
    void HandleEvents(bool& running);

    AppOptions m_options;
    World m_world;
    std::unique_ptr<Renderer> m_renderer;
    WindowState m_window; // plays or pauses with the window
    static inline bool s_quitRequested = false;
};

} // namespace kast
