/*
 * Turns the key presses of the current ImGui frame into calls on EditorApp, in two stages. The
 * first handles the keys that need no selection. The second goes on only when no play is running
 * and something is selected, and passes its changes to Commit as functions that edit the level's
 * Json. It must run inside an ImGui frame, since it reads ImGui's key state.
 */
#include "editor/editor_keys.h"

#include "editor/editor_app.h"
#include "editor/part_edits.h"

#include <SDL.h>
#include <imgui.h>

namespace kast::editor {

void HandleShortcuts(EditorApp& app) {
    ImGuiIO& io = ImGui::GetIO();
    if (io.WantTextInput) {
        return;
    }
    const bool ctrl = io.KeyCtrl;
    // Without repeat, so a held key undoes or saves once; only the arrows below ask for repeat.
    auto pressed = [](SDL_Scancode key) { return ImGui::IsKeyPressed(key, false); };
    if (ctrl && pressed(SDL_SCANCODE_Z)) {
        io.KeyShift ? app.Redo() : app.Undo();
    } else if (ctrl && pressed(SDL_SCANCODE_Y)) {
        app.Redo();
    } else if (ctrl && pressed(SDL_SCANCODE_S)) {
        app.Save();
    } else if (ctrl && pressed(SDL_SCANCODE_N)) {
        app.NewLevel();
    } else if (pressed(SDL_SCANCODE_F5)) {
        if (app.play() != nullptr) {
            app.Stop();
        } else {
            app.Play();
        }
    } else if (pressed(SDL_SCANCODE_ESCAPE)) {
        if (app.play() != nullptr) {
            app.Stop();
        } else {
            app.Arm(nullptr);
            app.Select({});
        }
    }
    if (app.play() != nullptr || app.selection().empty()) {
        return;
    }
    const std::vector<size_t> chosen = app.selection();
    if (ctrl && pressed(SDL_SCANCODE_D)) {
        std::vector<size_t> copies;
        if (app.Commit("Duplicate", [&](Json& d) { copies = DuplicateParts(d, chosen, {0.3f, -0.3f}); })) {
            app.Select(copies);
        }
    } else if (pressed(SDL_SCANCODE_DELETE) || pressed(SDL_SCANCODE_BACKSPACE)) {
        if (app.Commit("Delete", [&](Json& d) { RemoveParts(d, chosen); })) {
            // Parts are named by index, so the old selection would point at other parts: with part
            // 1 gone, the former part 2 has index 1.
            app.Select({});
        }
    } else if (!ctrl && pressed(SDL_SCANCODE_R)) {
        app.Commit("Rotate", [&](Json& d) { RotateParts(d, chosen, io.KeyShift ? -90.0f : 90.0f); });
    } else {
        // With snapping off the step is 0.01; with it on and a grid of 0.5, Right moves the parts
        // by {0.5, 0}.
        const float step = app.snap ? app.grid : 0.01f;
        const std::pair<SDL_Scancode, Vec2> nudges[] = {{SDL_SCANCODE_LEFT, {-step, 0}},
                                                         {SDL_SCANCODE_RIGHT, {step, 0}},
                                                         {SDL_SCANCODE_UP, {0, step}},
                                                         {SDL_SCANCODE_DOWN, {0, -step}}};
        for (const auto& [key, delta] : nudges) {
            if (ImGui::IsKeyPressed(key, true)) {
                const Vec2 by = delta; // clang 14 cannot capture a structured binding
                app.Commit("Nudge", [&](Json& d) { MoveParts(d, chosen, by); });
            }
        }
    }
}

} // namespace kast::editor
