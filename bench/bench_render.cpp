// What a frame costs to draw, against the least any frame can cost. For the menu and the heaviest
// levels, at a phone's size and at twice it, the scene plays at 60 frames a second (a level plays
// its recorded winning input, so pins fly and matter falls) and every frame is drawn offscreen by
// the software renderer the screenshots use, as a window draws them. The floor is the least a
// frame of that size costs: clearing the surface and copying one plain picture over it.
//
// Frame and floor are timed the same way, so that their ratio is honest on a busy machine: a
// round times one play of the case (every frame drawn, each timed on its own, their mean) and,
// right beside it, as many floor frames (each timed on its own, their mean); the order of the two
// alternates from round to round, so that a machine growing busier or quieter moves both. After
// kRounds rounds, frame_ms and floor_ms are the medians of the rounds' means and ratio the median
// of the rounds' ratios, each round's frame mean over the floor mean timed beside it. Then the
// menu runs in a real window for a while and the CPU time it takes per second of wall time is
// printed; that needs a display (run it under xvfb-run).
//
//   case=NAME size=WxH frame_ms=F floor_ms=B ratio=R
//   case=idle_menu cpu_per_second=C frames_per_second=F
//
// Usage: bench_render [--levels N,N,...] [--skip-window]

#include "game/game_manager.h"
#include "game/game_registry.h"
#include "game/utils.h"
#include "platform/app/app.h"
#include "platform/app/driver.h"
#include "platform/app/input_script.h"
#include "platform/audio/audio.h"
#include "platform/audio/null_audio_backend.h"
#include "platform/content/content.h"
#include "platform/content/engine_components.h"
#include "platform/core/log.h"
#include "platform/core/time.h"
#include "platform/core/world.h"
#include "platform/input/input.h"
#include "platform/render/camera.h"
#include "platform/render/renderer.h"
#include "platform/store/memory_preference_store.h"
#include "platform/store/preferences.h"

#include <SDL.h>
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace kast;
using Clock = std::chrono::steady_clock;

constexpr float kWarmUp = 1.0f;      // seconds played before the first timed frame
constexpr float kTimed = 3.0f;       // seconds over which frames are drawn and timed
constexpr float kFrameTime = 1.0f / 60.0f;
constexpr int kTimedFrames = static_cast<int>(kTimed / kFrameTime + 0.5f);
constexpr int kRounds = 5;           // a case and its floor are timed this many times, turn about
constexpr double kIdleWarmUp = 1.0;  // seconds of window before the CPU is counted
constexpr double kIdleSeconds = 5.0; // seconds over which it is counted

struct Size {
    int width;
    int height;
};

double Milliseconds(Clock::time_point a, Clock::time_point b) {
    return std::chrono::duration<double, std::milli>(b - a).count();
}

// The least a frame of this size costs on the software renderer: a clear, one opaque copy of a
// whole-frame picture, and the flush that lands it on the surface.
class Floor {
public:
    explicit Floor(Size size) {
        m_surface = SDL_CreateRGBSurfaceWithFormat(0, size.width, size.height, 32, SDL_PIXELFORMAT_RGBA32);
        m_sdl = m_surface != nullptr ? SDL_CreateSoftwareRenderer(m_surface) : nullptr;
        m_picture = m_sdl != nullptr ? SDL_CreateTexture(m_sdl, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET,
                                                         size.width, size.height)
                                     : nullptr;
        if (m_picture == nullptr) {
            std::fprintf(stderr, "bench_render: no software renderer: %s\n", SDL_GetError());
            return;
        }
        SDL_SetRenderTarget(m_sdl, m_picture);
        SDL_SetRenderDrawColor(m_sdl, 40, 30, 20, 255);
        SDL_RenderClear(m_sdl);
        SDL_SetRenderTarget(m_sdl, nullptr);
        SDL_SetTextureBlendMode(m_picture, SDL_BLENDMODE_NONE);
    }
    ~Floor() {
        if (m_picture != nullptr) {
            SDL_DestroyTexture(m_picture);
        }
        if (m_sdl != nullptr) {
            SDL_DestroyRenderer(m_sdl);
        }
        if (m_surface != nullptr) {
            SDL_FreeSurface(m_surface);
        }
    }
    Floor(const Floor&) = delete;
    Floor& operator=(const Floor&) = delete;

    // Mean milliseconds of `frames` plain frames, each timed on its own as a drawn frame is.
    double Milliseconds(int frames) {
        if (m_picture == nullptr || frames <= 0) {
            return 0.0;
        }
        double total = 0.0;
        for (int i = 0; i < frames; ++i) {
            const auto start = Clock::now();
            SDL_SetRenderDrawColor(m_sdl, 0, 0, 0, 255);
            SDL_RenderClear(m_sdl);
            SDL_RenderCopy(m_sdl, m_picture, nullptr, nullptr);
            SDL_RenderFlush(m_sdl);
            total += ::Milliseconds(start, Clock::now());
        }
        return total / frames;
    }

private:
    SDL_Surface* m_surface = nullptr;
    SDL_Renderer* m_sdl = nullptr;
    SDL_Texture* m_picture = nullptr;
};

double Median(std::vector<double> values) {
    if (values.empty()) {
        return 0.0;
    }
    std::sort(values.begin(), values.end());
    const size_t mid = values.size() / 2;
    return values.size() % 2 == 1 ? values[mid] : 0.5 * (values[mid - 1] + values[mid]);
}

// The menu itself, as a player back from a level sees it, not the splash of a first start.
void SkipSplash() {
    Preferences::SetInt(Utils::SHOW_SPLASH, 1);
}

// A fresh run of the game with nothing saved: level `level` (1-based), or the menu for 0.
void StartFresh(World& world, int level) {
    Time::Reset();
    Input::Reset();
    Preferences::Use(std::make_unique<MemoryPreferenceStore>());
    SkipSplash();
    Utils::LoadGameData();
    if (level > 0) {
        GameManager::SetLevelToPlay(level - 1);
    }
    Content::InstallSceneLoader(world);
    world.LoadSceneNow(level > 0 ? GameManager::kPlayScene : GameManager::kMenuScene);
}

// Mean milliseconds to draw one frame of the case, as it plays.
double FrameMilliseconds(int level, Size size) {
    std::unique_ptr<Renderer> renderer = CreateRenderer(RendererKind::Surface, size.width, size.height, "");
    if (!renderer) {
        return 0.0;
    }
    Screen::width = size.width;
    Screen::height = size.height;
    World world;
    StartFresh(world, level);
    InputScript script;
    std::string error;
    char path[64];
    std::snprintf(path, sizeof path, "/levels/solutions/level_%03d.txt", level);
    Driver driver(world, kFrameTime);
    if (level > 0 && InputScript::Load(Content::Root() + path, script, error)) {
        driver.Play(script);
    }
    driver.Run(kWarmUp);
    double total = 0.0;
    for (int i = 0; i < kTimedFrames; ++i) {
        driver.Frame();
        Color clear = Camera::main() != nullptr ? Camera::main()->backgroundColor : Color{0, 0, 0, 1};
        const auto start = Clock::now();
        renderer->BeginFrame(clear);
        world.Render(*renderer);
        renderer->EndFrame();
        total += Milliseconds(start, Clock::now());
    }
    return total / kTimedFrames;
}

double CpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) * 1e-6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

struct IdleProbe {
    double cpuStart = 0.0;
    double cpuEnd = 0.0;
    Clock::time_point wallStart;
    Clock::time_point wallEnd;
};

Uint32 StartCounting(Uint32 /*interval*/, void* param) {
    auto* probe = static_cast<IdleProbe*>(param);
    probe->wallStart = Clock::now();
    probe->cpuStart = CpuSeconds();
    return 0;
}

Uint32 StopWindow(Uint32 /*interval*/, void* param) {
    auto* probe = static_cast<IdleProbe*>(param);
    probe->cpuEnd = CpuSeconds();
    probe->wallEnd = Clock::now();
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    SDL_PushEvent(&quit);
    return 0;
}

// CPU seconds per wall second of the menu standing still in a real window, and the frames it ran
// per second (so a run that paused counts for nothing); negative with no display.
double IdleMenuCpuPerSecond(double& framesPerSecond) {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_TIMER) != 0) {
        std::fprintf(stderr, "bench_render: no display for the window case: %s\n", SDL_GetError());
        return -1.0;
    }
    Preferences::Use(std::make_unique<MemoryPreferenceStore>());
    SkipSplash();
    Utils::LoadGameData();
    AppOptions options;
    App app(options);
    Content::InstallSceneLoader(app.world());
    app.world().LoadSceneNow(GameManager::kMenuScene);
    IdleProbe probe;
    SDL_AddTimer(static_cast<Uint32>(kIdleWarmUp * 1000), &StartCounting, &probe);
    SDL_AddTimer(static_cast<Uint32>((kIdleWarmUp + kIdleSeconds) * 1000), &StopWindow, &probe);
    const uint64_t firstFrame = Time::frameCount;
    const auto opened = Clock::now();
    app.RunWindow("Kast bench");
    framesPerSecond = static_cast<double>(Time::frameCount - firstFrame) /
                      std::chrono::duration<double>(Clock::now() - opened).count();
    const double wall = std::chrono::duration<double>(probe.wallEnd - probe.wallStart).count();
    return wall > 0.0 ? (probe.cpuEnd - probe.cpuStart) / wall : -1.0;
}

std::vector<int> ParseLevels(const char* text) {
    std::vector<int> out;
    for (const char* p = text; *p != '\0';) {
        char* end = nullptr;
        long n = std::strtol(p, &end, 10);
        if (end == p) {
            break;
        }
        if (n > 0) {
            out.push_back(static_cast<int>(n));
        }
        p = *end == ',' ? end + 1 : end;
    }
    return out;
}

} // namespace

int main(int argc, char** argv) {
    using namespace kast;
    // The three levels that cost the most to draw (of all 36 at 540x960, before the drawing was cached).
    std::vector<int> levels = {21, 31, 35};
    bool window = true;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--levels") == 0 && i + 1 < argc) {
            levels = ParseLevels(argv[++i]);
        } else if (std::strcmp(argv[i], "--skip-window") == 0) {
            window = false;
        } else {
            std::fprintf(stderr, "usage: bench_render [--levels N,N,...] [--skip-window]\n");
            return 2;
        }
    }
    log::SetEnabled(false);
    RegisterEngineComponents();
    RegisterGameComponents();
    Content::SetRoot(KAST_CONTENT_DIR);
    Audio::Use(std::make_shared<NullAudioBackend>());

    const Size sizes[] = {{540, 960}, {1080, 1920}};
    std::vector<int> cases = {0};
    cases.insert(cases.end(), levels.begin(), levels.end());
    for (Size size : sizes) {
        Floor floor(size);
        for (int level : cases) {
            std::vector<double> frames;
            std::vector<double> floors;
            std::vector<double> ratios;
            for (int round = 0; round < kRounds; ++round) {
                // As many floor frames as a play times, before it in even rounds, after it in odd ones.
                const double before = round % 2 == 0 ? floor.Milliseconds(kTimedFrames) : 0.0;
                const double frame = FrameMilliseconds(level, size);
                const double plain = round % 2 == 0 ? before : floor.Milliseconds(kTimedFrames);
                frames.push_back(frame);
                floors.push_back(plain);
                ratios.push_back(plain > 0.0 ? frame / plain : 0.0);
            }
            char name[32];
            if (level == 0) {
                std::snprintf(name, sizeof name, "menu");
            } else {
                std::snprintf(name, sizeof name, "level_%03d", level);
            }
            std::printf("case=%s size=%dx%d frame_ms=%.2f floor_ms=%.2f ratio=%.2f\n", name, size.width, size.height,
                        Median(frames), Median(floors), Median(ratios));
            std::fflush(stdout);
        }
    }
    if (window) {
        double fps = 0.0;
        const double cpu = IdleMenuCpuPerSecond(fps);
        if (cpu >= 0.0) {
            std::printf("case=idle_menu cpu_per_second=%.3f frames_per_second=%.1f\n", cpu, fps);
        } else {
            std::printf("case=idle_menu skipped (no display)\n");
        }
    }
    return 0;
}
