/*
 * Turns the command line into options and runs the world in one of three ways: a real-time window,
 * one offscreen picture, or headless frames. In the window loop, HandleEvents feeds Input, the
 * world plays a frame on it, Input::EndFrame closes that input, and RenderFrame draws. The capture
 * request and the quit request are static state that the loop acts on later, so both can be made
 * without an App at hand. Screen's size is set from the renderer, or from the options when there
 * is none, and has to be right before the world runs or pointer positions are computed.
 */
#include "platform/app/app.h"

#include <SDL.h>

#include <algorithm>
#include <charconv>
#include <cstring>
#include <cmath>

#include "platform/app/frame_pacer.h"
#include "platform/audio/audio.h"
#include "platform/content/content.h"
#include "platform/core/log.h"
#include "platform/core/random.h"
#include "platform/core/time.h"
#include "platform/input/back_button.h"
#include "platform/input/input.h"
#include "platform/render/camera.h"
#include "platform/store/data_folder.h"

namespace kast {

namespace {
// The pending capture: CaptureScreen sets it and the next RenderFrame takes it. An empty path
// means none is asked for, and a second request before that frame replaces the first.
std::string g_capturePath;
int g_captureScale = 1;

// Succeeds only if from_chars uses up the whole text, so "12x", "+5" and an empty string fail. A
// number too large for long long fails through `ec`.
bool ParseInt(const char* text, long long& out) {
    const char* end = text + std::strlen(text);
    auto [ptr, ec] = std::from_chars(text, end, out);
    return ec == std::errc() && ptr == end;
}

// Picks out what HandleEvents drops while the game is paused. Key events are not among them.
bool IsPointerEvent(const SDL_Event& e) {
    switch (e.type) {
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
    case SDL_MOUSEMOTION:
    case SDL_FINGERDOWN:
    case SDL_FINGERUP:
    case SDL_FINGERMOTION:
        return true;
    default:
        return false;
    }
}

// strtof alone would read "2s" as 2 and take "inf" or "nan"; the end check and isfinite turn those
// down. "1e99" overflows to infinity and fails as well.
bool ParseFloat(const char* text, float& out) {
    char* end = nullptr;
    out = std::strtof(text, &end);
    return end != text && *end == '\0' && std::isfinite(out);
}
} // namespace

std::string AppOptions::Usage() {
    return "usage: kast [--level N] [--scene NAME] [--panel NAME] [--data-dir DIR] [--content DIR]\n"
           "            [--seed N] [--width W --height H] [--verbose]\n"
           "            [--headless [--input FILE] [--seconds S]]\n"
           "            [--screenshot FILE [--input FILE] [--seconds S]]\n"
           "            [--ads KEY=VALUE]... [--analytics-endpoint URL] [--remote-config URL]\n"
           "       kast --help | --version\n"
           "\n"
           "  --level N         open level N (1 is the first) in the play scene\n"
           "  --scene NAME      start in scene NAME (MainMenu, MainGame, CoinMaster)\n"
           "  --panel NAME      open the menu's panel NAME at the start\n"
           "  --data-dir DIR    keep the preferences and logs in DIR\n"
           "  --content DIR     play the content in DIR instead of the installed content\n"
           "  --headless        play with no window and print the outcome as one line of JSON\n"
           "  --input FILE      timed touches: '<seconds> tap|swipe|hold ...' a line\n"
           "  --seconds S       how long a headless run or a screenshot plays\n"
           "  --screenshot FILE render offscreen and write the last frame to FILE as a PNG\n"
           "  --width, --height size of the window or the picture, in pixels\n"
           "  --seed N          the random seed\n"
           "  --verbose         keep the engine log on\n"
           "  --ads KEY=VALUE   one setting of the ad network (repeatable)\n"
           "  --analytics-endpoint URL  where analytics batches are sent\n"
           "  --remote-config URL       file:// or http(s):// source of the remote values\n";
}

// Fills a local copy and moves it to `out` at the very end, so a failed parse leaves `out` as it
// was. The first bad argument ends the loop. When an option is repeated its last value counts,
// except for --ads, which collects them all in order.
bool AppOptions::Parse(int argc, char** argv, AppOptions& out, std::string& error) {
    AppOptions o;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        // Moves `i` onto the value, so the loop does not read it again as an option. Whatever
        // comes next is taken, even text that starts with dashes.
        auto value = [&](const char*& v) {
            if (i + 1 >= argc) {
                error = arg + " needs a value";
                return false;
            }
            v = argv[++i];
            return true;
        };
        const char* v = nullptr;
        long long n = 0;
        if (arg == "--help" || arg == "-h") {
            o.help = true;
        } else if (arg == "--version") {
            o.version = true;
        } else if (arg == "--headless") {
            o.headless = true;
        } else if (arg == "--verbose") {
            o.verbose = true;
        } else if (arg == "--ads" || arg == "--analytics-endpoint" || arg == "--remote-config") {
            if (!value(v)) {
                return false;
            }
            if (*v == '\0') {
                error = arg + " needs a value, not an empty one";
                return false;
            }
            if (arg == "--ads") {
                o.ads.emplace_back(v);
            } else {
                (arg == "--remote-config" ? o.remoteConfig : o.analyticsEndpoint) = v;
            }
        } else if (arg == "--data-dir" || arg == "--input" || arg == "--screenshot" || arg == "--scene" ||
                   arg == "--panel" || arg == "--content") {
            if (!value(v)) {
                return false;
            }
            if (*v == '\0') {
                error = arg + " needs a value, not an empty one";
                return false;
            }
            (arg == "--data-dir"  ? o.dataDir
             : arg == "--input"   ? o.inputFile
             : arg == "--scene"   ? o.scene
             : arg == "--panel"   ? o.panel
             : arg == "--content" ? o.contentDir
                                  : o.screenshot) = v;
        } else if (arg == "--level" || arg == "--seed" || arg == "--width" || arg == "--height") {
            if (!value(v)) {
                return false;
            }
            // A seed may be 0, the other three start at 1, and all stop at 1000000, so the casts
            // below fit an int. ParseInt has to come first: when it fails, `n` says nothing about
            // this argument.
            if (!ParseInt(v, n) || n < (arg == "--seed" ? 0 : 1) || n > 1000000) {
                error = arg + ": '" + v + "' is not a whole number in range";
                return false;
            }
            if (arg == "--level") {
                o.level = static_cast<int>(n);
            } else if (arg == "--seed") {
                o.seed = static_cast<uint64_t>(n);
            } else if (arg == "--width") {
                o.width = static_cast<int>(n);
            } else {
                o.height = static_cast<int>(n);
            }
        } else if (arg == "--seconds") {
            if (!value(v)) {
                return false;
            }
            float s = 0;
            // Negative lengths are refused, so after a successful parse the default of -1 can only
            // mean that the option was not given. 0 is accepted.
            if (!ParseFloat(v, s) || s < 0 || s > 3600) {
                error = "--seconds: '" + std::string(v) + "' is not a number of seconds";
                return false;
            }
            o.seconds = s;
        } else {
            error = "unknown option '" + arg + "'";
            return false;
        }
    }
    out = std::move(o);
    return true;
}

// The body reads m_options because `options` has already been moved from. The path of the sound
// recipes is built here from Content::Root(), so the content folder has to be chosen before the
// App is made.
App::App(AppOptions options) : m_options(std::move(options)) {
    Random::InitState(m_options.seed);
    Input::Reset();
    Audio::UseRecipes(Content::Root() + "/sounds.json", DataFilePath("sounds.cache"));
}

App::~App() {
    // Sounds stop before the device and the world go.
    Audio::Use(nullptr);
}

// rfind from position 0 matches only at the start of the string, so a web address further inside
// does not count. The test is case-sensitive: a scheme in capitals is refused too.
bool App::OpenUrl(const std::string& url) {
    // Only web links: a link from content must never become a local command or file.
    if (url.rfind("https://", 0) != 0 && url.rfind("http://", 0) != 0) {
        log::Warning("refused to open '", url, "': not a web link");
        return false;
    }
    return SDL_OpenURL(url.c_str()) == 0;
}

void App::CaptureScreen(const std::string& path, int scale) {
    g_capturePath = path;
    // The limit keeps the second drawing affordable: scale 4 already means sixteen times the
    // pixels. 0 becomes 1, and 10 becomes 4.
    g_captureScale = std::clamp(scale, 1, 4);
}

void App::RenderFrame(Renderer& renderer) {
    Screen::width = renderer.Width();
    Screen::height = renderer.Height();
    // Without a main camera the frame is cleared to opaque black.
    Color clear = Camera::main() != nullptr ? Camera::main()->backgroundColor : Color{0, 0, 0, 1};
    renderer.BeginFrame(clear);
    m_world.Render(renderer);
    if (!g_capturePath.empty()) {
        std::string path;
        // The swap empties the global, so the request is used up even when saving fails and later
        // frames do not try it again.
        path.swap(g_capturePath);
        bool saved = false;
        if (g_captureScale == 1) {
            saved = renderer.SavePng(path);
        } else if (auto big = CreateRenderer(RendererKind::Surface, renderer.Width() * g_captureScale,
                                             renderer.Height() * g_captureScale, "")) {
            // The same frame again, offscreen at the larger size: shapes and text stay sharp.
            Screen::width = big->Width();
            Screen::height = big->Height();
            big->BeginFrame(clear);
            m_world.Render(*big);
            big->EndFrame();
            saved = big->SavePng(path);
            // Back to the real target's size. After a capture of a 540 by 960 window at scale 2,
            // Screen would otherwise stay at 1080 by 1920, and the next HandleEvents would place
            // touches by that size.
            Screen::width = renderer.Width();
            Screen::height = renderer.Height();
        }
        if (saved) {
            log::Info("saved ", path);
        }
    }
    renderer.EndFrame();
}

// Empties the SDL queue before the frame is played, so the world sees all input that has arrived
// by then. `running` is only ever cleared here, and the events behind a quit are still handled.
void App::HandleEvents(bool& running) {
    SDL_Event e;
    // Window points to drawable pixels (they differ on high-density screens).
    auto toScreen = [this](float x, float y) {
        int ww = 1;
        int wh = 1;
        if (SDL_Window* w = SDL_GetMouseFocus()) {
            SDL_GetWindowSize(w, &ww, &wh);
        }
        // A window 540 points wide with a renderer 1080 pixels wide gives a factor of 2. The max
        // keeps a window of zero size from dividing by zero.
        float sx = m_renderer ? static_cast<float>(m_renderer->Width()) / static_cast<float>(std::max(1, ww)) : 1.0f;
        float sy = m_renderer ? static_cast<float>(m_renderer->Height()) / static_cast<float>(std::max(1, wh)) : 1.0f;
        // SDL counts y down from the top, while Input gets it counted up from the bottom. With a
        // height of 1920 and a factor of 2, a click at y 100 lands at 1720.
        return Vec2{x * sx, static_cast<float>(Screen::height) - y * sy};
    };
    while (SDL_PollEvent(&e) != 0) {
        // Window and system events, and the fullscreen keys; touches wait while the game is paused.
        if (m_window.Handle(e, m_world) || (!m_window.Playing() && IsPointerEvent(e))) {
            continue;
        }
        switch (e.type) {
        case SDL_QUIT:
            running = false;
            break;
        case SDL_MOUSEBUTTONDOWN:
            // SDL also reports touches as mouse events, marked SDL_TOUCH_MOUSEID. The finger cases
            // below handle touches, so without this check one tap would press twice.
            if (e.button.button == SDL_BUTTON_LEFT && e.button.which != SDL_TOUCH_MOUSEID) {
                Input::PointerDown(toScreen(static_cast<float>(e.button.x), static_cast<float>(e.button.y)));
            }
            break;
        case SDL_MOUSEBUTTONUP:
            if (e.button.button == SDL_BUTTON_LEFT && e.button.which != SDL_TOUCH_MOUSEID) {
                Input::PointerUp(toScreen(static_cast<float>(e.button.x), static_cast<float>(e.button.y)));
            }
            break;
        case SDL_MOUSEMOTION:
            if (e.motion.which != SDL_TOUCH_MOUSEID) {
                Input::PointerMove(toScreen(static_cast<float>(e.motion.x), static_cast<float>(e.motion.y)));
            }
            break;
        case SDL_FINGERDOWN:
        case SDL_FINGERUP:
        case SDL_FINGERMOTION: {
            // Finger positions are fractions of the window, so Screen's size scales them and
            // toScreen is not needed. A touch a quarter of the way down a 960 pixel screen gets y
            // 720.
            Vec2 p{e.tfinger.x * static_cast<float>(Screen::width), (1.0f - e.tfinger.y) * static_cast<float>(Screen::height)};
            if (e.type == SDL_FINGERDOWN) {
                Input::PointerDown(p);
            } else if (e.type == SDL_FINGERUP) {
                Input::PointerUp(p);
            } else {
                Input::PointerMove(p);
            }
            break;
        }
        case SDL_KEYDOWN:
            // A key held down sends repeated events; only the first one is a press.
            if (e.key.repeat == 0) {
                switch (e.key.keysym.sym) {
                case SDLK_SPACE:
                    Input::KeyDown(Key::Space);
                    break;
                case SDLK_ESCAPE:
                    Input::KeyDown(Key::Escape);
                    break;
                case SDLK_AC_BACK:
                    Input::KeyDown(Key::Back);
                    break;
                default:
                    break;
                }
            }
            break;
        default:
            break;
        }
    }
}

int App::RunWindow(const std::string& title) {
    m_renderer = CreateRenderer(RendererKind::Window, m_options.width, m_options.height, title);
    if (!m_renderer) {
        log::Error("no window could be opened");
        return 1;
    }
    Audio::UseDeviceOrNull();
    bool running = true;
    FramePacer pacer(FramePacer::DisplayRate(SDL_GetWindowFromID(m_renderer->WindowId())));
    while (running) {
        HandleEvents(running);
        if (m_window.TakePaused()) {
            // HandleEvents drops pointer events during a pause, so the real release would never
            // arrive and the press would still be held on resuming.
            if (Input::GetMouseButton()) {
                Input::PointerUp(Input::mousePosition()); // a finger that was down lifts meanwhile
            }
            Audio::Backend().SetAllPaused(true);
        }
        if (!m_window.Playing()) {
            // Paused: nothing runs; the screen is drawn only if uncovered, and the loop sleeps until
            // something happens.
            if (m_window.Visible()) {
                RenderFrame(*m_renderer);
            }
            // With a null pointer SDL leaves the event in the queue for the next HandleEvents. The
            // limit of 250 ms lets the loop notice a quit request that comes without any event.
            SDL_WaitEventTimeout(nullptr, 250);
            pacer.Restart();
            // The `continue` below skips the check at the end of the loop, so a quit asked for
            // during a pause is caught here.
            if (s_quitRequested) {
                running = false;
            }
            continue;
        }
        if (m_window.TakeResumed()) {
            Audio::Backend().SetAllPaused(false);
        }
        auto dt = static_cast<float>(pacer.BeginFrame());
        // RenderFrame sets these as well, but only after the world has run; without this the first
        // frame would play with a size not yet taken from the renderer.
        Screen::width = m_renderer->Width();
        Screen::height = m_renderer->Height();
        m_world.Frame(dt);
        if (Input::GetKeyDown(Key::Escape) || Input::GetKeyDown(Key::Back)) {
            BackButton::Press();
        }
        Audio::Backend().Update(dt);
        // Has to be read before Input::EndFrame closes this frame's input. A release counts as
        // touching too.
        const bool touched = Input::GetMouseButtonDown() || Input::GetMouseButton() || Input::GetMouseButtonUp() ||
                             Input::anyKeyDown();
        pacer.Pace(dt, touched, Screen::calmFrameRate);
        Input::EndFrame();
        RenderFrame(*m_renderer);
        pacer.EndFrame();
        // Tested after drawing, so the frame in which the game asks to quit is still shown.
        if (s_quitRequested) {
            running = false;
        }
    }
    // Cleared so that another RunWindow in the same process does not end after its first frame.
    // Closing the window and RequestQuit both lead here, so the world is told of the pause and
    // then the quit either way.
    s_quitRequested = false;
    m_world.BroadcastApplicationPause(true); // the last chance to save, as on a phone
    m_world.BroadcastApplicationQuit();
    return 0;
}

// Fails when no surface can be made or the file cannot be written. Screen is set before the driver
// runs, because RenderFrame sets it only for the single frame drawn at the end.
bool App::RunScreenshot(const std::string& path, float seconds) {
    m_renderer = CreateRenderer(RendererKind::Surface, m_options.width, m_options.height, "");
    if (!m_renderer) {
        return false;
    }
    Screen::width = m_renderer->Width();
    Screen::height = m_renderer->Height();
    Driver driver(m_world);
    driver.Run(seconds);
    RenderFrame(*m_renderer);
    bool ok = m_renderer->SavePng(path);
    if (!ok) {
        log::Error("could not write ", path);
    }
    return ok;
}

void App::RunHeadless(const InputScript* script, float seconds, const std::function<bool()>& stop) {
    // No renderer exists to ask, so the size from the options stands in for the screen.
    Screen::width = m_options.width;
    Screen::height = m_options.height;
    Driver driver(m_world);
    if (script != nullptr) {
        driver.Play(*script);
    }
    double end = seconds;
    // The margin absorbs rounding in the elapsed time: at 1.9999999 of 2 seconds the run is over,
    // not one frame short.
    while (driver.elapsed() < end - 1e-6) {
        // An empty `stop` is skipped, not called. It is asked before each frame, so a condition
        // that already holds plays no frame at all.
        if (stop && stop()) {
            break;
        }
        driver.Frame();
    }
}

} // namespace kast
