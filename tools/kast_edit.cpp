// kast-edit: the level editor. Build, play and prove a level in one window.
//
//   kast-edit [LEVEL_SOURCE]          a source in content/levels/src, or a new level when none
//   kast-edit --recovery-dir DIR      where unsaved work is kept (the user's data folder by default)
//   kast-edit --screenshot FILE        draws a few frames, writes the window to a PNG and closes
//   kast-edit --select NAME            selects the part of that name at the start
//   kast-edit --solve / --play S       with --screenshot: the picture after a solve, or S seconds of play
//   kast-edit --content DIR            works on another content folder
#include "editor/editor_app.h"
#include "editor/part_edits.h"
#include "platform/content/content.h"
#include "platform/core/log.h"

#include <cstdio>
#include <cstdlib>
#include <string>

int main(int argc, char** argv) {
    kast::editor::EditorOptions options;
    std::string shot;
    std::string select; // a part to select at the start, by name
    bool solve = false; // with --screenshot: solve first, the picture shows the result
    double play = -1.0; // with --screenshot: play that many seconds first
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--recovery-dir" && i + 1 < argc) {
            options.recoveryDir = argv[++i];
        } else if (arg == "--screenshot" && i + 1 < argc) {
            shot = argv[++i];
        } else if (arg == "--solve") {
            solve = true;
        } else if (arg == "--play" && i + 1 < argc) {
            play = std::atof(argv[++i]);
        } else if (arg == "--content" && i + 1 < argc) {
            kast::Content::SetRoot(argv[++i]);
        } else if (arg == "--select" && i + 1 < argc) {
            select = argv[++i];
        } else if (arg == "--help" || arg == "-h") {
            std::printf("usage: kast-edit [--content DIR] [--recovery-dir DIR] [LEVEL_SOURCE]\n");
            return 0;
        } else if (!arg.empty() && arg[0] != '-' && options.file.empty()) {
            options.file = arg;
        } else {
            std::fprintf(stderr, "kast-edit: unknown option '%s'\nusage: kast-edit [--content DIR] [--recovery-dir DIR] [LEVEL_SOURCE]\n",
                         arg.c_str());
            return 2;
        }
    }
    kast::log::SetEnabled(true);
    kast::editor::EditorApp app(options);
    std::string error;
    if (!app.Init(error)) {
        std::fprintf(stderr, "kast-edit: %s\n", error.c_str());
        return 1;
    }
    const kast::Json& parts = kast::editor::Parts(app.document().doc());
    for (size_t i = 0; i < parts.size(); ++i) {
        if (!select.empty() && parts[i].value("name", std::string()) == select) {
            app.Select({i});
        }
    }
    if (!shot.empty()) {
        for (int frame = 0; frame < 8 && app.Frame(); ++frame) {
        }
        if (solve) {
            app.Solve();
            while (app.solver().state() == kast::editor::SolverJob::State::Running && app.Frame()) {
            }
        }
        if (play >= 0.0 && app.Play()) {
            while (app.play() != nullptr && app.play()->seconds() < play && app.Frame()) {
            }
        }
        app.CaptureWindow(shot);
        app.Frame();
        return 0;
    }
    return app.Run();
}
