// kast-soak: random touches on every level, for many seeds, in one long-lived world, as a player
// who never stops would give them. Counts how the plays ended and what the engine logged, and
// watches the process's memory, which must stay flat however long it plays.
//
//   kast-soak [--seeds N] [--seconds S] [--minutes M] [--every K]
//     --seeds N    every level with seeds 1..N (10 by default)
//     --seconds S  the longest one play lasts, in game seconds (12 by default)
//     --minutes M  instead of a number of seeds, go on with new seeds until M minutes have passed
//     --every K    print the memory every K plays (every seed's round by default)
// Exits with 1 when the engine logged an error.
#include "game/game_manager.h"
#include "game/game_registry.h"
#include "game/level_config.h"
#include "game/utils.h"
#include "platform/app/driver.h"
#include "platform/audio/audio.h"
#include "platform/audio/audio_library.h"
#include "platform/audio/null_audio_backend.h"
#include "platform/content/content.h"
#include "platform/content/engine_components.h"
#include "platform/core/log.h"
#include "platform/core/random.h"
#include "platform/input/input.h"
#include "platform/render/camera.h"
#include "platform/store/memory_preference_store.h"
#include "platform/store/preferences.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <malloc.h>
#include <map>
#include <random>
#include <string>
#include <unistd.h>

namespace {

using namespace kast;

struct Options {
    int seeds = 10;
    float seconds = 12.0f;
    double minutes = 0.0;
    int every = 0;
};

int g_errors = 0;
int g_warnings = 0;
std::map<std::string, int> g_firstLines; // a few distinct errors, to show

void Count(log::Level level, std::string_view text) {
    if (level == log::Level::Error) {
        ++g_errors;
        if (g_firstLines.size() < 8) {
            ++g_firstLines[std::string(text.substr(0, 160))];
        }
    } else if (level == log::Level::Warning) {
        ++g_warnings;
    }
}

// Heap memory in use (allocated and not yet freed), in megabytes: flat when nothing grows, even
// where the resident memory still moves with the allocator's own keeping.
double HeapMb() {
    const struct mallinfo2 info = mallinfo2();
    return static_cast<double>(info.uordblks + info.hblkhd) / (1024.0 * 1024.0);
}

// Resident memory of this process, in megabytes.
double ResidentMb() {
    std::ifstream statm("/proc/self/statm");
    long pages = 0;
    long resident = 0;
    statm >> pages >> resident;
    return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

bool ParseArgs(int argc, char** argv, Options& o) {
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (i + 1 >= argc) {
            return false;
        }
        const char* v = argv[++i];
        char* end = nullptr;
        const double n = std::strtod(v, &end);
        if (end == v || *end != '\0' || !(n >= 0.0) || n > 1e6) {
            return false;
        }
        if (arg == "--seeds") {
            o.seeds = static_cast<int>(n);
        } else if (arg == "--seconds") {
            o.seconds = static_cast<float>(n);
        } else if (arg == "--minutes") {
            o.minutes = n;
        } else if (arg == "--every") {
            o.every = static_cast<int>(n);
        } else {
            return false;
        }
    }
    return true;
}

// One play of level `level` (1-based): a touch or a swipe somewhere on the play area every so
// often, until the end-of-level panel shows or the time is up.
const char* Play(World& world, int level, uint64_t seed, float seconds) {
    Random::InitState(seed * 1000003u + static_cast<uint64_t>(level));
    std::mt19937_64 hand(seed * 7919u + static_cast<uint64_t>(level));
    std::uniform_real_distribution<float> x(-2.8f, 2.8f);
    std::uniform_real_distribution<float> y(-4.5f, 4.0f);
    std::uniform_int_distribution<int> pause(10, 70); // frames between touches
    Input::Reset();
    GameManager::SetLevelToPlay(level - 1);
    if (!world.LoadSceneNow(GameManager::kPlayScene)) {
        return "unloaded";
    }
    Driver driver(world);
    int next = pause(hand);
    const bool ended = driver.RunUntil(
        [&] {
            if (--next <= 0) {
                next = pause(hand);
                if (hand() % 4 == 0) {
                    driver.Swipe({x(hand), y(hand)}, {x(hand), y(hand)}, 0.15f);
                } else {
                    driver.Tap({x(hand), y(hand)});
                }
            }
            return GameManager::Instance != nullptr && GameManager::Instance->PanelShowing();
        },
        seconds);
    (void)ended;
    // As the headless runner tells it: the panel's look, or before it shows, the state.
    GameManager* gm = GameManager::Instance;
    if (gm == nullptr) {
        return "none";
    }
    if (gm->panelLook() == GameManager::PanelLook::Win || gm->gameState == GameManager::GAMESTATE::WIN) {
        return "win";
    }
    if (gm->panelLook() == GameManager::PanelLook::Lose || gm->gameState == GameManager::GAMESTATE::LOSE) {
        return "lose";
    }
    return "none";
}

} // namespace

int main(int argc, char** argv) {
    Options options;
    if (!ParseArgs(argc, argv, options)) {
        std::fprintf(stderr, "usage: kast-soak [--seeds N] [--seconds S] [--minutes M] [--every K]\n");
        return 2;
    }
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    log::SetEnabled(true);
    log::SetSink(&Count);
    RegisterEngineComponents();
    RegisterGameComponents();
    Content::SetRoot(Content::LocateRoot());
    Preferences::Use(std::make_unique<MemoryPreferenceStore>());
    auto library = std::make_shared<AudioLibrary>();
    library->LoadFile(Content::Root() + "/sounds.json");
    Audio::UseLibrary(library);
    Audio::Use(std::make_shared<NullAudioBackend>(false)); // as a game with no sound device
    Screen::width = 720;
    Screen::height = 1280;
    Utils::LoadGameData();

    const int levels = LevelConfig::Load(LevelConfig::kDefaultPath).Count();
    std::map<std::string, int> outcomes;
    std::map<int, std::map<std::string, int>> byLevel;
    int plays = 0;
    const auto began = std::chrono::steady_clock::now();
    auto minutes = [&] {
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count() / 60.0;
    };
    double firstMb = 0.0;
    double peakMb = 0.0;
    {
        World world;
        Content::InstallSceneLoader(world);
        std::printf("%8s %8s %10s %10s %10s %8s\n", "plays", "minutes", "rss MB", "heap MB", "objects", "errors");
        for (uint64_t seed = 1;; ++seed) {
            if (options.minutes > 0.0 ? minutes() >= options.minutes : seed > static_cast<uint64_t>(options.seeds)) {
                break;
            }
            for (int level = 1; level <= levels; ++level) {
                const char* outcome = Play(world, level, seed, options.seconds);
                ++outcomes[outcome];
                ++byLevel[level][outcome];
                ++plays;
                const bool report = options.every > 0 ? plays % options.every == 0 : level == levels;
                if (report) {
                    const double mb = ResidentMb();
                    firstMb = firstMb == 0.0 ? mb : firstMb;
                    peakMb = std::max(peakMb, mb);
                    std::printf("%8d %8.1f %10.1f %10.1f %10zu %8d\n", plays, minutes(), mb, HeapMb(),
                                world.objects().size(), g_errors);
                    std::fflush(stdout);
                }
            }
        }
    }
    std::printf("\n%d plays of %d levels in %.1f minutes:", plays, levels, minutes());
    for (const auto& [name, n] : outcomes) {
        std::printf(" %s %d", name.c_str(), n);
    }
    std::printf("\nlevels never won:");
    for (const auto& [level, counts] : byLevel) {
        if (counts.count("win") == 0) {
            std::printf(" %d", level);
        }
    }
    std::printf("\nengine log: %d errors, %d warnings; memory %.1f MB after the first round, %.1f MB at most\n",
                g_errors, g_warnings, firstMb, peakMb);
    for (const auto& [line, n] : g_firstLines) {
        std::printf("  error: %s\n", line.c_str());
    }
    Audio::Use(nullptr);
    Preferences::Use(nullptr);
    return g_errors == 0 ? 0 : 1;
}
