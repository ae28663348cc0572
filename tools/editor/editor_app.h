#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "editor/edit_view.h"
#include "editor/level_canvas.h"
#include "editor/editor_panels.h"
#include "editor/level_document.h"
#include "editor/palette.h"
#include "editor/play_session.h"
#include "editor/solver_job.h"
#include "editor/viewport_renderer.h"

struct SDL_Window;
union SDL_Event;

namespace kast::editor {

struct EditorOptions {
    std::string file;        // the level source to open; a blank level when empty
    std::string recoveryDir; // where unsaved work is kept; the user's data folder when empty
    std::string levelTool;   // the kast-level program; found beside this one when empty
    std::string newLevels;   // where a new level is first saved; the content's source folder when empty
    int width = 1440;        // window size in points
    int height = 900;
};

// A rectangle in window points.
struct WindowRect {
    float x = 0;
    float y = 0;
    float w = 0;
    float h = 0;
    bool Contains(float px, float py) const { return px >= x && px < x + w && py >= y && py < y + h; }
    float CenterX() const { return x + w * 0.5f; }
    float CenterY() const { return y + h * 0.5f; }
};

// kast-edit: the level editor. One window holds the level as the game draws it, the palette of
// every level part, the inspector of the selected part, and the controls to play, bake,
// validate and solve the level, all on the document of one level source.
class EditorApp {
public:
    explicit EditorApp(EditorOptions options);
    ~EditorApp();
    EditorApp(const EditorApp&) = delete;
    EditorApp& operator=(const EditorApp&) = delete;

    // Opens the window and the level; false with `error` when there is no display.
    bool Init(std::string& error);
    // Runs until the designer closes the window (asked first about unsaved changes).
    int Run();
    // One frame: events, panels, the level, presenting. False once the editor has closed.
    bool Frame();

    // ---- the document and its picture ----
    LevelDocument& document() { return m_doc; }
    const LevelDocument& document() const { return m_doc; }
    EditView* view() const { return m_view.get(); }
    const std::vector<size_t>& selection() const { return m_selection; }
    void Select(std::vector<size_t> parts) { m_selection = std::move(parts); }
    // Applies an edit when the level still builds after it; otherwise refuses it with a message
    // and keeps the document as it was. True when applied.
    bool Commit(const std::string& label, const std::function<void(Json&)>& edit);
    // Shows a document that is not (yet) the level's, while a drag goes on.
    void Preview(const Json& doc);
    // Back to the document after a preview.
    void EndPreview();
    void Undo();
    void Redo();

    // ---- files ----
    void NewLevel();
    bool Open(const std::string& path);
    bool Save();
    bool SaveAs(const std::string& path);
    // A free file name in the source folder for a new level.
    std::string NextSourcePath() const;
    // Asks to close; closes at once when nothing is unsaved.
    void RequestClose();
    void CloseNow() { m_open = false; }
    bool closeAsked() const { return m_closeAsked; }
    void CancelClose() { m_closeAsked = false; }
    // Where unsaved work of the open level is kept.
    std::string RecoveryPath() const;
    bool recoveryOffered() const { return m_recoveryOffer.has_value(); }
    void AcceptRecovery();
    void DeclineRecovery();

    // ---- play, bake, validate, solve ----
    bool Play();
    bool Replay();
    void Stop();
    PlaySession* play() { return m_play.get(); }
    // Bakes the document in memory and checks it as the game would load it; the faults (or
    // none) show in the checks panel.
    void BakeAndValidate();
    // Writes the baked level beside the sources, where the game reads it.
    bool WriteBaked();
    const std::vector<std::string>& checks() const { return m_checks; }
    bool checksPassed() const { return m_checksPassed; }
    void Solve();
    SolverJob& solver() { return m_solver; }
    // Whether the level is saved among the game's sources, where the game and its tests see it.
    bool InContentSources() const { return m_inSources; }
    // Its number in the catalogue (1 for the first), 0 when the catalogue does not list it.
    int CatalogueNumber() const { return m_catalogueNumber; }
    bool AddToCatalogue();
    // Records the solver's winning orders for the level: the input the tests replay and the
    // record the game's hint reads.
    bool WriteSolution();

    // ---- what the panels and the canvas share ----
    void SetStatus(std::string text, bool fault = false);
    const std::string& status() const { return m_status; }
    bool statusIsFault() const { return m_statusFault; }
    const PaletteEntry* armed() const { return m_armed; }
    void Arm(const PaletteEntry* entry) { m_armed = entry; }
    bool snap = true;
    float grid = 0.05f; // world units
    bool showFrames = true;

    // Where the panels put a named control this frame, in window points (for tests).
    std::optional<WindowRect> ControlRect(const std::string& label) const;
    void RecordControl(const std::string& label, WindowRect rect) { m_controls[label] = rect; }
    // The window point that shows a world point in the level view (through the play camera
    // while the level plays).
    Vec2 WorldToWindow(Vec2 world) const {
        return m_play ? m_canvas.PlayWorldToWindow(world) : m_canvas.WorldToWindow(world);
    }

    // Writes the next finished frame (the whole window) to a PNG.
    void CaptureWindow(std::string path) { m_capturePath = std::move(path); }
    SDL_Window* window() const { return m_window; }
    ViewportRenderer& renderer() { return *m_renderer; }
    level_tool::LevelSource CurrentSource() const;

private:
    void HandleEvent(const SDL_Event& e);
    void RebuildView();
    // Builds the picture of a document; false, with the faults, when its level does not build.
    bool ShowDocument(const Json& doc, ContentErrors& errors);
    void KeepRecovery();
    void DropRecovery();
    void OfferRecovery();
    std::string LevelToolPath() const;
    // Finds again where the level's file sits: among the sources, in the catalogue.
    void FindPlace();

    EditorOptions m_options;
    SDL_Window* m_window = nullptr;
    std::unique_ptr<ViewportRenderer> m_renderer;
    bool m_imgui = false;
    bool m_vsync = false; // the renderer waits for the display when it presents
    bool m_open = true;
    bool m_closeAsked = false;

    LevelDocument m_doc;
    std::unique_ptr<EditView> m_view;
    uint64_t m_builtState = 0; // the document state the view shows
    bool m_previewing = false;
    std::vector<size_t> m_selection;
    const PaletteEntry* m_armed = nullptr;

    std::unique_ptr<PlaySession> m_play;
    SolverJob m_solver;
    SolverJob::State m_solverSeen = SolverJob::State::Idle; // to tell the designer when it ends
    std::string m_scratch; // the solver's copies
    bool m_inSources = false;
    int m_catalogueNumber = 0;
    std::vector<std::string> m_checks;
    bool m_checksPassed = false;

    LevelCanvas m_canvas;
    EditorPanels m_panels;

    std::string m_status;
    bool m_statusFault = false;
    std::map<std::string, WindowRect> m_controls;
    std::string m_capturePath;
    uint64_t m_recoveredState = 0; // the document state last kept in the recovery file
    double m_recoveryDue = 0.0;
    std::optional<Json> m_recoveryOffer;

    // The mouse as the events told it, for the panels.
    float m_mouseX = -1;
    float m_mouseY = -1;
    bool m_mouseDown[3] = {false, false, false};
    bool m_mousePressed[3] = {false, false, false};
    uint64_t m_lastTicks = 0;
};

} // namespace kast::editor
