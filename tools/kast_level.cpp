// kast-level: bakes, checks, solves and pictures the game's levels.
//
//   kast-level bake [--check] [SOURCE...]      sources in content/levels/src (all by default)
//   kast-level validate
//   kast-level solve (--all | --level N ...) [--jobs J] [--write-solutions]
//   kast-level render (--all | --level N ...) [--out DIR] [--width W --height H] [--seconds S]
//   any command: --content DIR to work on another content folder
#include "game/game_registry.h"
#include "level_tool/bake.h"
#include "level_tool/game_process.h"
#include "level_tool/level_source.h"
#include "level_tool/render.h"
#include "level_tool/solve.h"
#include "level_tool/validate.h"
#include "platform/content/content.h"
#include "platform/content/engine_components.h"
#include "platform/core/log.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace {

using namespace kast;
using namespace kast::level_tool;

const char* kUsage =
    "usage: kast-level bake [--check] [SOURCE...]\n"
    "       kast-level validate\n"
    "       kast-level solve (--all | --level N ...) [--jobs J] [--write-solutions]\n"
    "       kast-level render (--all | --level N ...) [--out DIR] [--width W --height H] [--seconds S]\n"
    "       (every command takes --content DIR)\n";

struct Options {
    std::string command;
    std::vector<std::string> files;
    std::vector<int> levels;
    bool all = false;
    bool check = false;
    bool writeSolutions = false;
    int jobs = 0;
    std::string out = "thumbnails";
    RenderSettings render;
};

bool ParseNumber(const char* text, long lo, long hi, long& out) {
    char* end = nullptr;
    out = std::strtol(text, &end, 10);
    return end != text && *end == '\0' && out >= lo && out <= hi;
}

bool Parse(int argc, char** argv, Options& o, std::string& error) {
    if (argc < 2) {
        error = "no command";
        return false;
    }
    o.command = argv[1];
    for (int i = 2; i < argc; ++i) {
        std::string arg = argv[i];
        auto value = [&]() -> const char* { return i + 1 < argc ? argv[++i] : nullptr; };
        long n = 0;
        if (arg == "--all") {
            o.all = true;
        } else if (arg == "--check") {
            o.check = true;
        } else if (arg == "--write-solutions") {
            o.writeSolutions = true;
        } else if (arg == "--content" || arg == "--out") {
            const char* v = value();
            if (v == nullptr) {
                error = arg + " needs a folder";
                return false;
            }
            if (arg == "--content") {
                Content::SetRoot(v);
            } else {
                o.out = v;
            }
        } else if (arg == "--level" || arg == "--jobs" || arg == "--width" || arg == "--height") {
            const char* v = value();
            if (v == nullptr || !ParseNumber(v, 1, 100000, n)) {
                error = arg + " needs a whole number of 1 or more";
                return false;
            }
            if (arg == "--level") {
                o.levels.push_back(static_cast<int>(n));
            } else if (arg == "--jobs") {
                o.jobs = static_cast<int>(n);
            } else if (arg == "--width") {
                o.render.width = static_cast<int>(n);
            } else {
                o.render.height = static_cast<int>(n);
            }
        } else if (arg == "--seconds") {
            const char* v = value();
            char* end = nullptr;
            float s = v != nullptr ? std::strtof(v, &end) : -1.0f;
            if (v == nullptr || end == v || *end != '\0' || !(s >= 0.0f && s <= 60.0f)) {
                error = "--seconds needs a number of seconds from 0 to 60";
                return false;
            }
            o.render.seconds = s;
        } else if (!arg.empty() && arg[0] != '-' && o.command == "bake") {
            o.files.push_back(arg);
        } else {
            error = "unknown option '" + arg + "'";
            return false;
        }
    }
    return true;
}

void PrintErrors(const ContentErrors& errors) {
    for (const ContentError& e : errors) {
        std::fprintf(stderr, "%s\n", e.ToString().c_str());
    }
}

// A source named on the command line, as a path below the content folder.
std::string SourceArgument(const std::string& arg) {
    namespace fs = std::filesystem;
    std::error_code ec;
    fs::path p = fs::weakly_canonical(fs::path(arg), ec);
    fs::path root = fs::weakly_canonical(fs::path(Content::Root()), ec);
    std::string rel = fs::relative(p, root, ec).string();
    if (!ec && !rel.empty() && rel.rfind("..", 0) != 0) {
        return rel;
    }
    return SourceFolder() + "/" + fs::path(arg).filename().string();
}

int Bake(const Options& o) {
    std::vector<std::string> sources;
    for (const std::string& f : o.files) {
        sources.push_back(SourceArgument(f));
    }
    if (sources.empty()) {
        sources = SourceFiles();
    }
    if (sources.empty()) {
        std::fprintf(stderr, "kast-level: no level sources in %s/%s\n", Content::Root().c_str(),
                     SourceFolder().c_str());
        return 1;
    }
    int failed = 0;
    for (const std::string& source : sources) {
        ContentErrors errors;
        std::string text;
        BakeReport report;
        const std::string target = BakedPathFor(source);
        if (!BakeFile(source, text, errors, &report)) {
            PrintErrors(errors);
            ++failed;
            continue;
        }
        std::string current;
        const bool same = ReadContentText(target, current) && current == text;
        if (o.check) {
            if (!same) {
                std::fprintf(stderr, "%s: differs from a fresh bake of %s (run kast-level bake)\n",
                             target.c_str(), source.c_str());
                ++failed;
            }
            continue;
        }
        if (same) {
            std::printf("%s: unchanged\n", target.c_str());
        } else if (WriteContentText(target, text)) {
            std::printf("%s: baked from %s (%d particles, %d key pins of %d pins)\n", target.c_str(),
                        source.c_str(), report.particles, report.keyPins, report.pins);
        } else {
            std::fprintf(stderr, "%s: cannot be written\n", target.c_str());
            ++failed;
        }
    }
    if (o.check && failed == 0) {
        std::printf("%zu baked levels match their sources\n", sources.size());
    }
    return failed == 0 ? 0 : 1;
}

int Validate() {
    ContentErrors errors;
    ValidateAll(errors);
    PrintErrors(errors);
    if (!errors.empty()) {
        std::fprintf(stderr, "%zu faults\n", errors.size());
        return 1;
    }
    std::printf("%zu levels and their catalogue are sound\n", CatalogueLevels().size());
    return 0;
}

std::vector<int> ChosenLevels(const Options& o) {
    if (!o.all) {
        return o.levels;
    }
    std::vector<int> out;
    for (int i = 1; i <= static_cast<int>(CatalogueLevels().size()); ++i) {
        out.push_back(i);
    }
    return out;
}

int Solve(const Options& o) {
    std::vector<int> levels = ChosenLevels(o);
    if (levels.empty()) {
        std::fprintf(stderr, "kast-level: solve needs --all or --level N\n");
        return 2;
    }
    const auto started = std::chrono::steady_clock::now();
    std::vector<std::function<std::string()>> jobs;
    for (int level : levels) {
        SolveSettings settings = SettingsForLevel(level);
        jobs.push_back([level, settings] { return SolveLevel(level, settings).ToJson(); });
    }
    const int parallel = o.jobs > 0 ? o.jobs : DefaultParallelism();
    const std::vector<std::string> files = CatalogueLevels();
    int failed = 0;
    RunInChildren(jobs, parallel, [&](size_t i, const std::string& text, bool ok) {
        SolveResult r = SolveResult::FromJson(text);
        if (!ok && r.error.empty()) {
            r.error = "the search crashed";
        }
        r.level = levels[i];
        std::printf("%s\n", r.Line().c_str());
        if (!o.all) {
            std::printf("  %d plays; %lld orders lost, %lld stuck; the key pins alone: %s%s\n", r.plays,
                        r.lost, r.stuck, r.keyPinsAlone.empty() ? "?" : r.keyPinsAlone.c_str(),
                        r.tutorial ? " (a tutorial)" : "");
            if (!r.winningInput.empty()) {
                std::printf("  a winning input:\n%s", r.winningInput.c_str());
            }
        }
        std::fflush(stdout);
        if (!r.error.empty()) {
            std::fprintf(stderr, "level %d: %s\n", r.level, r.error.c_str());
        } else if (r.wins == 0) {
            std::fprintf(stderr, "level %d: no order wins\n", r.level);
        } else if (r.lost == 0) {
            std::fprintf(stderr, "level %d: no order loses (%lld stuck): not a puzzle\n", r.level, r.stuck);
        } else if (!r.tutorial && r.KeyPinsAloneWin()) {
            std::fprintf(stderr, "level %d: pulling its key pins alone wins it: a walk, not a puzzle\n",
                         r.level);
        }
        if (!r.IsPuzzle()) {
            ++failed;
        }
        if (o.writeSolutions && !r.winningInput.empty() && r.level >= 1 &&
            r.level <= static_cast<int>(files.size())) {
            const std::string path = SolutionPathFor(files[static_cast<size_t>(r.level - 1)]);
            const std::string text = "# A winning order of level " + std::to_string(r.level) +
                                     ", found by kast-level solve.\n" + r.winningInput;
            if (!WriteContentText(path, text)) {
                std::fprintf(stderr, "%s: cannot be written\n", path.c_str());
                ++failed;
            }
        }
    });
    const double total = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    std::printf("total seconds=%.1f\n", total);
    return failed == 0 ? 0 : 1;
}

int Render(const Options& o) {
    std::vector<int> levels = ChosenLevels(o);
    if (levels.empty()) {
        std::fprintf(stderr, "kast-level: render needs --all or --level N\n");
        return 2;
    }
    std::error_code ec;
    std::filesystem::create_directories(o.out, ec);
    std::vector<std::function<std::string()>> jobs;
    std::vector<std::string> paths;
    for (int level : levels) {
        char name[32];
        std::snprintf(name, sizeof name, "/level_%03d.png", level);
        paths.push_back(o.out + name);
        RenderSettings settings = o.render;
        std::string path = paths.back();
        jobs.push_back(
            [level, path, settings] { return std::string(RenderLevel(level, path, settings) ? "ok" : ""); });
    }
    int failed = 0;
    RunInChildren(jobs, o.jobs > 0 ? o.jobs : DefaultParallelism(),
                  [&](size_t i, const std::string& r, bool ok) {
                      if (ok && r == "ok") {
                          std::printf("%s\n", paths[i].c_str());
                      } else {
                          std::fprintf(stderr, "level %d: no picture\n", levels[i]);
                          ++failed;
                      }
                  });
    return failed == 0 ? 0 : 1;
}

} // namespace

int main(int argc, char** argv) {
    Options o;
    std::string error;
    if (!Parse(argc, argv, o, error)) {
        std::fprintf(stderr, "kast-level: %s\n%s", error.c_str(), kUsage);
        return 2;
    }
    log::SetEnabled(true);
    if (o.command == "solve") {
        return Solve(o); // plays start from a process that has built nothing yet
    }
    if (o.command == "render") {
        return Render(o);
    }
    RegisterEngineComponents();
    RegisterGameComponents();
    if (o.command == "bake") {
        return Bake(o);
    }
    if (o.command == "validate") {
        return Validate();
    }
    std::fprintf(stderr, "kast-level: unknown command '%s'\n%s", o.command.c_str(), kUsage);
    return 2;
}
