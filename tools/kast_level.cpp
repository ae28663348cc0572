// kast-level: bakes, checks, solves and pictures the game's levels.
//
//   kast-level bake [--check] [SOURCE...]      sources in content/levels/src (all by default)
//   kast-level validate
//   kast-level solve (--all | --level N ...) [--jobs J] [--write-solutions]
//   kast-level solve --source FILE [--progress]   a source from anywhere, as the level it would be
//   kast-level format [--check] [SOURCE...]        sources rewritten in the house layout
//   kast-level render (--all | --level N ...) [--out DIR] [--width W --height H] [--seconds S]
//   kast-level curve [--level N ...] [--solve] [--jobs J]   the difficulty curve of the catalogue
//   any command: --content DIR to work on another content folder
#include "game/game_registry.h"
#include "level_tool/bake.h"
#include "level_tool/curve.h"
#include "level_tool/game_process.h"
#include "level_tool/idle_check.h"
#include "level_tool/level_source.h"
#include "level_tool/render.h"
#include "level_tool/served_level.h"
#include "level_tool/solve.h"
#include "level_tool/validate.h"
#include "platform/audio/audio.h"
#include "platform/content/content.h"
#include "platform/content/engine_components.h"
#include "platform/core/log.h"
#include "platform/store/data_folder.h"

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
    "       kast-level solve --source FILE [--progress]\n"
    "       kast-level format [--check] [SOURCE...]\n"
    "       kast-level render (--all | --level N ...) [--out DIR] [--width W --height H] [--seconds S]\n"
    "       kast-level curve [--level N ...] [--solve] [--jobs J]\n"
    "       (every command takes --content DIR)\n";

// Two defaults steer the commands: jobs at 0 means DefaultParallelism(), and an empty source sends
// solve to the catalogue levels instead of a single file.
struct Options {
    std::string command;
    std::vector<std::string> files;
    std::vector<int> levels;
    bool all = false;
    bool check = false;
    bool writeSolutions = false;
    bool progress = false;
    bool solve = false; // curve: search every level afresh instead of reading the records
    std::string source; // solve --source: a source file anywhere
    int jobs = 0;
    std::string out = "thumbnails";
    RenderSettings render;
};

// Accepts text that is wholly one decimal number from lo to hi, both included. strtol leaves end
// at the first character it could not use, so "12x" stops at the x and fails, and empty text
// leaves end at its start. A number too big for a long comes back as the type's limit, which the
// range test turns down. out is written even when the answer is false.
bool ParseNumber(const char* text, long lo, long hi, long& out) {
    char* end = nullptr;
    out = std::strtol(text, &end, 10);
    return end != text && *end == '\0' && out >= lo && out <= hi;
}

// Reads the arguments from left to right and stops at the first one it cannot use, with the reason
// in error. The command word is taken as it stands and judged later in main. It is stored before
// the loop because some arguments are accepted for certain commands alone. --content acts at once
// through Content::SetRoot, so the folder is in force before a command runs.
bool Parse(int argc, char** argv, Options& o, std::string& error) {
    if (argc < 2) {
        error = "no command";
        return false;
    }
    o.command = argv[1];
    for (int i = 2; i < argc; ++i) {
        std::string arg = argv[i];
        // Takes the next argument as the option's value and moves i past it, so the loop does not
        // read it again as an option. Null means the command line ended.
        auto value = [&]() -> const char* { return i + 1 < argc ? argv[++i] : nullptr; };
        long n = 0;
        if (arg == "--all") {
            o.all = true;
        } else if (arg == "--check") {
            o.check = true;
        } else if (arg == "--write-solutions") {
            o.writeSolutions = true;
        } else if (arg == "--progress") {
            o.progress = true;
        } else if (arg == "--solve" && o.command == "curve") {
            // Any command other than curve lets --solve fall through to the unknown option error.
            o.solve = true;
        } else if (arg == "--source") {
            const char* v = value();
            if (v == nullptr) {
                error = "--source needs a level source file";
                return false;
            }
            o.source = v;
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
            // The upper limit keeps n well inside an int, so the casts below lose nothing.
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
            // The range is written as a negated "inside" test so that NaN, which strtof reads from
            // the text "nan", is refused too: both of its comparisons are false.
            if (v == nullptr || end == v || *end != '\0' || !(s >= 0.0f && s <= 60.0f)) {
                error = "--seconds needs a number of seconds from 0 to 60";
                return false;
            }
            o.render.seconds = s;
        } else if (!arg.empty() && arg[0] != '-' && (o.command == "bake" || o.command == "format")) {
            // Plain words are file names for bake and format; after another command they end in
            // the error below.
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
    // weakly_canonical resolves links and dots even when the end of the path does not exist, so
    // both paths are compared in one form.
    std::error_code ec;
    fs::path p = fs::weakly_canonical(fs::path(arg), ec);
    fs::path root = fs::weakly_canonical(fs::path(Content::Root()), ec);
    std::string rel = fs::relative(p, root, ec).string();
    // A path outside the content folder comes out relative with a leading "..". With the content
    // in /game/content, typing a.json in /game gives "../a.json", so the file name alone is then
    // looked for in the source folder. This lets a source be named without its folder.
    if (!ec && !rel.empty() && rel.rfind("..", 0) != 0) {
        return rel;
    }
    return SourceFolder() + "/" + fs::path(arg).filename().string();
}

// Bakes the named sources, or the whole source folder when none is named. Failures are counted
// rather than ending the loop, so one broken source does not hide the faults of those after it.
// With --check the loop moves on before the writing step, and a difference counts as a failure.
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
        // A target that cannot be read counts as different, so --check fails for a level that has
        // not been baked and a plain run writes it. The texts are compared whole, which is why the
        // bake has to give the same text for the same source. A file that matches is not written
        // again.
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

// One line per level; with `detail` the plays, the losses and a winning input below it.
void PrintResult(const SolveResult& r, bool detail) {
    std::printf("%s\n", r.Line().c_str());
    if (detail) {
        std::printf("  %d plays; %lld orders lost, %lld stuck; the key pins alone: %s%s\n", r.plays, r.lost,
                    r.stuck, r.keyPinsAlone.empty() ? "?" : r.keyPinsAlone.c_str(),
                    r.tutorial ? " (a tutorial)" : "");
        if (r.StandsUntouched()) {
            std::printf("  untouched for %.0f s: still in play\n", static_cast<double>(kIdleSeconds));
        } else {
            // Levels still in play were taken by the branch above, so whatever is not "win" here
            // is a loss.
            std::printf("  untouched for %.0f s: %s at %.1f s\n", static_cast<double>(kIdleSeconds),
                        r.idle == "win" ? "won" : "lost", r.idleDecidedAt);
        }
        if (!r.winningInput.empty()) {
            std::printf("  a winning input:\n%s", r.winningInput.c_str());
        }
    }
}

// Level numbers are places in the catalogue counted from 1. --all wins over numbers given with
// --level, and curve without numbers covers the whole catalogue, while solve and render get an
// empty list and refuse it. Numbers from --level are returned as typed, so a caller that indexes
// the catalogue with them must check the range first.
std::vector<int> ChosenLevels(const Options& o) {
    if (!o.all && !(o.command == "curve" && o.levels.empty())) {
        return o.levels;
    }
    std::vector<int> out;
    for (int i = 1; i <= static_cast<int>(CatalogueLevels().size()); ++i) {
        out.push_back(i);
    }
    return out;
}

// Why the recorded winning orders of a level no longer match what the solver proves; empty when
// they do. A stale record would send the hint's hand to the wrong pin.
std::string StaleRecord(const std::string& level, const SolveResult& r) {
    WinningOrders recorded;
    ContentErrors errors;
    const std::string path = WinningOrders::PathFor(level);
    // A failed read that left no error is reported as a missing file; otherwise the first fault
    // found is the reason given.
    if (!WinningOrders::Read(level, recorded, errors)) {
        return errors.empty() ? path + " is missing" : errors.front().ToString();
    }
    return recorded == r.Record() ? std::string() : path + " differs from the winning orders found";
}

// Searches each chosen level in a child process and judges the results here. The run fails if a
// level is not a puzzle, if its solution cannot be written, or, without --write-solutions, if its
// recorded orders are stale. Asking for no level at all is a usage error and returns 2 rather than
// 1.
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
        // The result travels as JSON text because memory changed in a child process is not seen by
        // this one. Level and settings are captured by value, as the loop's own variables are gone
        // by the time the job runs.
        jobs.push_back([level, settings] { return SolveLevel(level, settings).ToJson(); });
    }
    const int parallel = o.jobs > 0 ? o.jobs : DefaultParallelism();
    const std::vector<std::string> files = CatalogueLevels();
    int failed = 0;
    RunInChildren(jobs, parallel, [&](size_t i, const std::string& text, bool ok) {
        SolveResult r = SolveResult::FromJson(text);
        // An error the search reported itself is kept; this message fills in when the child failed
        // without leaving one.
        if (!ok && r.error.empty()) {
            r.error = "the search crashed";
        }
        // The jobs were added in the order of levels, so index i names the level whatever the
        // child sent back. The text of a crashed child need not hold a level number.
        r.level = levels[i];
        // Levels picked by number get the long form, and --all keeps to one line each.
        PrintResult(r, !o.all);
        // stdout is block buffered when it goes to a pipe or file; flushing here keeps this
        // level's lines ahead of its verdict on stderr and shows them as soon as they are known.
        std::fflush(stdout);
        if (const std::string verdict = r.Verdict(); !verdict.empty()) {
            std::fprintf(stderr, "level %d: %s\n", r.level, verdict.c_str());
        }
        if (!r.IsPuzzle()) {
            ++failed;
        }
        // The record steps below need a proven puzzle and a place in the catalogue. Level 7 is
        // files[6], and a level of 0 would wrap to a huge index once cast to size_t.
        if (!r.IsPuzzle() || r.level < 1 || r.level > static_cast<int>(files.size())) {
            return;
        }
        const std::string& level = files[static_cast<size_t>(r.level - 1)];
        if (o.writeSolutions) {
            if (std::string path; !WriteSolution(level, r, path)) {
                std::fprintf(stderr, "%s: cannot be written\n", path.c_str());
                ++failed;
            }
        } else if (const std::string stale = StaleRecord(level, r); !stale.empty()) {
            std::fprintf(stderr, "level %d: %s (run kast-level solve --level %d --write-solutions)\n", r.level,
                         stale.c_str(), r.level);
            ++failed;
        }
    });
    const double total = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    std::printf("total seconds=%.1f\n", total);
    return failed == 0 ? 0 : 1;
}

// The difficulty curve, one line per level: from the recorded winning orders, or with --solve
// from a fresh search of every level.
int Curve(const Options& o) {
    const std::vector<int> levels = ChosenLevels(o);
    const std::vector<std::string> files = CatalogueLevels();
    // Sized beforehand so a result can be stored at its own index; the printed lines then follow
    // the order of levels, whichever search ends first.
    std::vector<CurvePoint> points(levels.size());
    int failed = 0;
    if (o.solve) {
        std::vector<std::function<std::string()>> jobs;
        for (int level : levels) {
            SolveSettings settings = SettingsForLevel(level);
            jobs.push_back([level, settings] { return SolveLevel(level, settings).ToJson(); });
        }
        RunInChildren(jobs, o.jobs > 0 ? o.jobs : DefaultParallelism(), [&](size_t i, const std::string& text, bool) {
            const SolveResult r = SolveResult::FromJson(text);
            if (!r.IsPuzzle()) {
                std::fprintf(stderr, "level %d: %s\n", levels[i], r.Verdict().c_str());
                ++failed;
            }
            // A search that ended in an error still gets a point, made from empty winning orders,
            // so the later points keep their places.
            points[i] = PointFor(levels[i], r.tutorial, r.error.empty() ? r.Record() : WinningOrders{});
        });
    } else {
        for (size_t i = 0; i < levels.size(); ++i) {
            WinningOrders record;
            ContentErrors errors;
            // The test keeps the index inside files, where level 1 is files[0].
            if (levels[i] >= 1 && levels[i] <= static_cast<int>(files.size())) {
                WinningOrders::Read(files[static_cast<size_t>(levels[i] - 1)], record, errors);
            }
            PrintErrors(errors);
            // errors is new for each level, so this counts levels with faults, not single faults:
            // three faults in one record add 1.
            failed += errors.empty() ? 0 : 1;
            points[i] = PointFor(levels[i], IsTutorialLevel(levels[i]), record);
        }
    }
    std::printf("%s\n", CurveHeader().c_str());
    for (size_t i = 0; i < points.size(); ++i) {
        // Holds the points that come before this one: none for the first line, two for the third.
        const std::vector<CurvePoint> before(points.begin(), points.begin() + static_cast<long>(i));
        std::printf("%s\n", CurveLine(points[i], before).c_str());
    }
    std::printf("%s", CurveSummary(points).c_str());
    return failed == 0 ? 0 : 1;
}

// A source from anywhere, solved as the level it would be once written: the editor hands over
// the level it has open this way. With --progress every line is one JSON object: {"progress":
// counts so far} after each play, then {"result": ..., "idle": ...}.
int SolveSource(const Options& o) {
    LevelSource source;
    ContentErrors errors;
    if (!ReadSourceAt(o.source, source, errors)) {
        PrintErrors(errors);
        return 1;
    }
    // Baked in a copy, so the plays below start from a process that has built nothing yet.
    bool ok = false;
    const std::string text = RunInChild(
        [&source] {
            // Silencing the log and registering the types happen in the child and end with it.
            // This process has registered nothing at this point, because main sends solve off
            // before its own registration.
            log::SetEnabled(false);
            RegisterEngineComponents();
            RegisterGameComponents();
            Json baked;
            ContentErrors faults;
            if (!Bake(source, baked, faults)) {
                // Faults go back as text under "errors" and a good bake under "baked"; the parent
                // tells the two apart by the key.
                Json list = Json::array();
                for (const ContentError& e : faults) {
                    list.push_back(e.ToString());
                }
                return Json{{"errors", list}}.dump();
            }
            return Json{{"baked", baked}}.dump();
        },
        &ok);
    // With exceptions switched off, text that is not JSON gives a discarded value instead of a
    // throw. A child that died halfway therefore fails the is_object test and is reported as a
    // crashed bake.
    Json doc = Json::parse(text, nullptr, false);
    if (!ok || !doc.is_object() || !doc.contains("baked")) {
        if (doc.is_object() && doc.contains("errors")) {
            for (const Json& e : doc["errors"]) {
                std::fprintf(stderr, "%s\n", e.get<std::string>().c_str());
            }
        } else {
            std::fprintf(stderr, "%s: the bake crashed\n", o.source.c_str());
        }
        return 1;
    }
    // SolveLevel takes a level by number, so the baked level is first given one here.
    const ServedLevel served = ServeBaked(source.file, doc["baked"]);
    // Prints nothing without --progress. Each line is flushed because a reader on a pipe would
    // otherwise see no counts until the output buffer filled up.
    auto emit = [&o](const char* kind, const Json& body) {
        if (o.progress) {
            std::printf("%s\n", Json{{kind, body}}.dump().c_str());
            std::fflush(stdout);
        }
    };
    // The settings come from the source itself, where the catalogue search asks SettingsForLevel
    // for them.
    SolveResult r = SolveLevel(served.levelNumber, source.solve, [&emit](const SolveResult& partial) {
        emit("progress", Json::parse(partial.ToJson()));
    });
    IdleResult idle; // played by the search
    idle.outcome = r.idle;
    idle.decidedAt = r.idleDecidedAt;
    Json idleJson = {{"outcome", idle.outcome}, {"decidedAt", idle.decidedAt}, {"error", idle.error}};
    if (o.progress) {
        std::printf("%s\n", Json{{"result", Json::parse(r.ToJson())}, {"idle", idleJson}}.dump().c_str());
        std::fflush(stdout);
    } else {
        PrintResult(r, true);
        if (const std::string verdict = r.Verdict(); !verdict.empty()) {
            std::fprintf(stderr, "%s: %s\n", o.source.c_str(), verdict.c_str());
        }
    }
    return r.IsPuzzle() ? 0 : 1; // the untouched play counts in
}

// Rewrites sources in the house layout, the one the editor saves in; --check only compares.
int Format(const Options& o) {
    std::vector<std::string> sources;
    for (const std::string& f : o.files) {
        sources.push_back(SourceArgument(f));
    }
    if (sources.empty()) {
        sources = SourceFiles();
    }
    int failed = 0;
    for (const std::string& file : sources) {
        std::string text;
        Json doc;
        // doc stays null when the file cannot be read, and bad JSON gives a discarded value, so
        // the one test below catches both. A file that holds just null is refused with them.
        if (ReadContentText(file, text)) {
            doc = Json::parse(text, nullptr, false);
        }
        if (doc.is_discarded() || doc.is_null()) {
            std::fprintf(stderr, "%s: cannot be read as JSON\n", file.c_str());
            ++failed;
            continue;
        }
        const std::string tidy = SourceText(doc);
        // A file already in the layout is passed over without a message and is not written again,
        // with or without --check.
        if (tidy == text) {
            continue;
        }
        if (o.check) {
            std::fprintf(stderr, "%s: not in the house layout (run kast-level format)\n", file.c_str());
            ++failed;
        } else if (!WriteContentText(file, tidy)) {
            std::fprintf(stderr, "%s: cannot be written\n", file.c_str());
            ++failed;
        } else {
            std::printf("%s: rewritten\n", file.c_str());
        }
    }
    return failed == 0 ? 0 : 1;
}

// Has each chosen level drawn by a child process, which writes the picture file itself and sends
// back a single word. A level without a picture is counted and the others still go on; the command
// then returns 1.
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
        // Pads to three digits, so level 7 becomes /level_007.png and level 1234 keeps its four.
        // The 32 bytes leave room for the longest int.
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
                      // Both tests count: ok tells how the child ended, and the text tells whether
                      // RenderLevel succeeded, since a child can end normally and send back an
                      // empty string.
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

// The order here matters. The located content folder is set before Parse, so a --content argument
// replaces it. Solve and render are sent off before any component type is registered in this
// process, so their children start without them. Exit code 2 stands for a command line that cannot
// be used and 1 for work that failed.
int main(int argc, char** argv) {
    // The content beside an installed tool, as the game finds its own; --content names another.
    if (std::string root = Content::LocateRoot(); !root.empty()) {
        Content::SetRoot(root);
    }
    Options o;
    std::string error;
    if (!Parse(argc, argv, o, error)) {
        std::fprintf(stderr, "kast-level: %s\n%s", error.c_str(), kUsage);
        return 2;
    }
    log::SetEnabled(true);
    if (o.command == "solve" || o.command == "render") {
        // Plays start from a process that has built nothing yet but the sound clips: made (or read
        // from where they are kept) once here, every forked play shares them.
        Audio::UseRecipes(Content::Root() + "/sounds.json", DataFilePath("sounds.cache"));
        if (o.command == "render") {
            return Render(o);
        }
        return o.source.empty() ? Solve(o) : SolveSource(o);
    }
    if (o.command == "format") {
        return Format(o);
    }
    if (o.command == "curve") {
        return Curve(o);
    }
    // Bake and validate do their work in this process, so the types are registered here. The
    // commands handled above have returned by now, and the bake inside SolveSource registers them
    // in its own child.
    RegisterEngineComponents();
    RegisterGameComponents();
    if ((o.command == "bake" || o.command == "format")) {
        return Bake(o);
    }
    if (o.command == "validate") {
        return Validate();
    }
    // Parse lets a mistyped command through, and it ends up here after matching none of the
    // branches.
    std::fprintf(stderr, "kast-level: unknown command '%s'\n%s", o.command.c_str(), kUsage);
    return 2;
}
