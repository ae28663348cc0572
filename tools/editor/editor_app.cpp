/*
 * Drives the editor window frame by frame: SDL events update the mouse and ImGui, the panels and
 * shortcuts act on the document, and then the edited level or the running play is drawn and
 * presented. An edit goes through Commit, which builds the changed copy before the document takes
 * it. The picture is tied to the document by a state number, so undo or a dropped view makes the
 * next frame build it again. Play, replay and baking drop the picture first, because they build
 * worlds of their own. File operations also keep the recovery file and the level's place among the
 * sources in step with the document's path.
 */
#include "editor/editor_app.h"

#include "editor/editor_keys.h"
#include "editor/part_edits.h"
#include "editor/recovery_file.h"
#include "game/game_registry.h"
#include "level_tool/bake.h"
#include "level_tool/served_level.h"
#include "level_tool/solve.h"
#include "level_tool/validate.h"
#include "platform/audio/audio.h"
#include "platform/audio/audio_library.h"
#include "platform/content/content.h"
#include "platform/content/engine_components.h"
#include "platform/core/log.h"
#include "platform/input/input.h"
#include "platform/store/memory_preference_store.h"
#include "platform/store/preferences.h"

#include <SDL.h>
#include <imgui.h>
#include <imgui_impl_sdl.h>
#include <imgui_impl_sdlrenderer.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <unistd.h>

namespace kast::editor {

namespace fs = std::filesystem;

namespace {

constexpr double kRecoveryDelay = 1.0; // seconds after an edit before it is kept in the recovery file
constexpr double kFrameSeconds = 1.0 / 60.0;

// Finds a number that is not finite anywhere in a value (the files cannot hold one).
bool HoldsNonFinite(const Json& v) {
    // Only floats can hold NaN or infinity; integers, strings, booleans and null fall through to
    // the false at the end.
    if (v.is_number_float()) {
        return !std::isfinite(v.get<double>());
    }
    if (v.is_array() || v.is_object()) {
        for (const Json& e : v) {
            if (HoldsNonFinite(e)) {
                return true;
            }
        }
    }
    return false;
}

double Seconds() { return static_cast<double>(SDL_GetTicks64()) / 1000.0; }

} // namespace

EditorApp::EditorApp(EditorOptions options) : m_options(std::move(options)) {}

// The order matters: the solver is cancelled before its scratch folder is removed, and the ImGui
// backends go before their context, the renderer and the window they were set up on. The null,
// flag and empty checks let this run after an Init that stopped half way.
EditorApp::~EditorApp() {
    m_solver.Cancel();
    m_play.reset();
    m_view.reset();
    if (m_imgui) {
        ImGui_ImplSDLRenderer_Shutdown();
        ImGui_ImplSDL2_Shutdown();
        ImGui::DestroyContext();
    }
    m_renderer.reset();
    if (m_window != nullptr) {
        SDL_DestroyWindow(m_window);
    }
    if (!m_scratch.empty()) {
        std::error_code ec;
        fs::remove_all(m_scratch, ec);
    }
}

bool EditorApp::Init(std::string& error) {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        error = std::string("no display: ") + SDL_GetError();
        return false;
    }
    m_window = SDL_CreateWindow("kast-edit", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, m_options.width,
                                m_options.height, SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (m_window == nullptr) {
        error = std::string("no window: ") + SDL_GetError();
        return false;
    }
    m_renderer = ViewportRenderer::Create(m_window);
    if (!m_renderer) {
        error = "no renderer for the window";
        return false;
    }
    IMGUI_CHECKVERSION();
    ImGui::CreateContext();
    ImGuiIO& io = ImGui::GetIO();
    io.IniFilename = nullptr; // the layout is fixed: nothing to remember between runs
    const std::string font = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
    // ImGui uses its built-in font when none is added, so a system without this font file still
    // gets readable panels.
    if (fs::exists(font)) {
        io.Fonts->AddFontFromFileTTF(font.c_str(), 15.0f);
    }
    ImGui::StyleColorsDark();
    ImGuiStyle& style = ImGui::GetStyle();
    style.WindowRounding = 0.0f;
    style.FrameRounding = 3.0f;
    style.Colors[ImGuiCol_WindowBg] = ImVec4(0.13f, 0.11f, 0.10f, 1.0f);
    style.Colors[ImGuiCol_Header] = ImVec4(0.42f, 0.31f, 0.23f, 0.8f);
    style.Colors[ImGuiCol_Button] = ImVec4(0.32f, 0.25f, 0.20f, 1.0f);
    style.Colors[ImGuiCol_ButtonHovered] = ImVec4(0.55f, 0.42f, 0.25f, 1.0f);
    style.Colors[ImGuiCol_ButtonActive] = ImVec4(0.91f, 0.70f, 0.23f, 1.0f);
    SDL_RendererInfo info{};
    // Asks the created renderer what it really does; when it does not wait for the display, or
    // cannot say, Frame paces itself with a delay.
    m_vsync = SDL_GetRendererInfo(m_renderer->sdl(), &info) == 0 && (info.flags & SDL_RENDERER_PRESENTVSYNC) != 0;
    ImGui_ImplSDL2_InitForSDLRenderer(m_window);
    ImGui_ImplSDLRenderer_Init(m_renderer->sdl());
    // Set only once the context and both backends exist, since the destructor shuts down all three
    // on this flag.
    m_imgui = true;

    // The game's content as the game itself sets it up, with a store that keeps nothing.
    Preferences::Use(std::make_unique<MemoryPreferenceStore>());
    // The components are registered before Open or NewLevel below loads the first document.
    RegisterEngineComponents();
    RegisterGameComponents();
    auto library = std::make_shared<AudioLibrary>();
    library->LoadFile(Content::Root() + "/sounds.json");
    Audio::UseLibrary(std::move(library));

    // mkdtemp writes the folder's real name over the X's, so this has to be a writable array. If
    // it fails, m_scratch stays empty and the destructor removes nothing.
    char scratch[] = "/tmp/kast-edit-XXXXXX";
    if (mkdtemp(scratch) != nullptr) {
        m_scratch = scratch;
    }
    // Without a file, or when the file does not open, the editor starts on a blank level. NewLevel
    // sets a status of its own, so the reason Open gave is saved first and put back afterwards.
    if (m_options.file.empty() || !Open(m_options.file)) {
        const bool failed = !m_options.file.empty();
        const std::string why = m_status;
        NewLevel();
        if (failed) {
            SetStatus(why, true);
        }
    }
    // The clock starts after the loading above, so the first frame's time step does not include
    // it.
    m_lastTicks = SDL_GetPerformanceCounter();
    return true;
}

int EditorApp::Run() {
    while (Frame()) {
    }
    return 0;
}

void EditorApp::HandleEvent(const SDL_Event& e) {
    ImGui_ImplSDL2_ProcessEvent(&e);
    // Maps SDL's buttons to ImGui's order: left 0, right 1, middle 2. Other buttons give -1 and
    // are ignored, as the arrays hold three.
    auto button = [](Uint8 b) { return b == SDL_BUTTON_LEFT ? 0 : b == SDL_BUTTON_RIGHT ? 1 : b == SDL_BUTTON_MIDDLE ? 2 : -1; };
    switch (e.type) {
    case SDL_QUIT:
        RequestClose();
        break;
    case SDL_WINDOWEVENT:
        // By default SDL also sends SDL_QUIT when the last window closes, so one click may call
        // RequestClose twice; the second call only repeats the first one's work.
        if (e.window.event == SDL_WINDOWEVENT_CLOSE) {
            RequestClose();
        }
        break;
    case SDL_MOUSEMOTION:
        m_mouseX = static_cast<float>(e.motion.x);
        m_mouseY = static_cast<float>(e.motion.y);
        break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
        m_mouseX = static_cast<float>(e.button.x);
        m_mouseY = static_cast<float>(e.button.y);
        const int b = button(e.button.button);
        if (b >= 0) {
            m_mouseDown[b] = e.type == SDL_MOUSEBUTTONDOWN;
            // Remembers a press until the next frame reads it, even if the release arrives in the
            // same batch of events.
            m_mousePressed[b] = m_mousePressed[b] || e.type == SDL_MOUSEBUTTONDOWN;
        }
        break;
    }
    default:
        break;
    }
}

bool EditorApp::Frame() {
    if (!m_open) {
        return false;
    }
    SDL_Event e;
    while (SDL_PollEvent(&e) != 0) {
        HandleEvent(e);
    }
    const Uint64 now = SDL_GetPerformanceCounter();
    const float dt = static_cast<float>(static_cast<double>(now - m_lastTicks) /
                                        static_cast<double>(SDL_GetPerformanceFrequency()));
    m_lastTicks = now;

    ImGui_ImplSDLRenderer_NewFrame();
    ImGui_ImplSDL2_NewFrame();
    // The mouse as its events said, not as the system's pointer is now: scripted events then
    // drive the panels exactly as a hand does.
    ImGuiIO& io = ImGui::GetIO();
    io.MousePos = ImVec2(m_mouseX, m_mouseY);
    for (int i = 0; i < 3; ++i) {
        // A click pressed and released between two frames has m_mouseDown false by now, but the
        // latch still shows it as down for this frame; the next frame then shows the release.
        io.MouseDown[i] = m_mouseDown[i] || m_mousePressed[i];
        m_mousePressed[i] = false;
    }
    ImGui::NewFrame();
    // Emptied before the panels draw and record their controls again, so ControlRect does not find
    // a control that is no longer shown.
    m_controls.clear();
    m_panels.Draw(*this, m_canvas);
    HandleShortcuts(*this);
    // Closes the ImGui frame and builds its draw lists; they reach the window only at
    // RenderDrawData below, after the world has been brought up to date with what the panels just
    // did.
    ImGui::Render();

    // Outside play, the picture is built again when it was dropped (after a play or a bake) or
    // when the document's state moved on (after an undo). A preview differs from the document on
    // purpose, so it is left alone until it ends.
    if (m_play) {
        m_play->Frame(dt);
    } else if (!m_previewing && (m_view == nullptr || m_builtState != m_doc.state())) {
        RebuildView();
    }
    m_canvas.RenderWorld(*this);

    SDL_SetRenderDrawColor(m_renderer->sdl(), 20, 16, 14, 255);
    SDL_RenderClear(m_renderer->sdl());
    ImGui_ImplSDLRenderer_RenderDrawData(ImGui::GetDrawData());
    // Read before presenting, because the back buffer's content is not defined afterwards. The
    // path is cleared whether or not the picture was written, so each request gets one try.
    if (!m_capturePath.empty()) {
        if (m_renderer->ReadWindow().SavePng(m_capturePath)) {
            SetStatus("saved a picture of the editor to " + m_capturePath);
        }
        m_capturePath.clear();
    }
    SDL_RenderPresent(m_renderer->sdl());
    if (!m_vsync) {
        // No display pacing: wait out the rest of a 60th of a second rather than spin.
        const double spent = static_cast<double>(SDL_GetPerformanceCounter() - now) /
                             static_cast<double>(SDL_GetPerformanceFrequency());
        if (spent < kFrameSeconds) {
            // The cast drops the fraction: after 10 ms of work, 6.67 ms remain and the delay is 6
            // ms.
            SDL_Delay(static_cast<Uint32>((kFrameSeconds - spent) * 1000.0));
        }
    }

    // Acts only when the state differs from the one last seen, so the end of a solve is announced
    // once and not in every frame. A verdict that is not empty turns the message into a fault.
    if (const SolverJob::State solver = m_solver.state(); solver != m_solverSeen) {
        m_solverSeen = solver;
        if (solver == SolverJob::State::Done) {
            const level_tool::SolveResult r = m_solver.result();
            const std::string verdict = r.Verdict();
            SetStatus("solved: " + std::to_string(r.wins) + " of " + std::to_string(r.orders) + " orders win" +
                          (verdict.empty() ? std::string() : "; " + verdict),
                      !verdict.empty());
        } else if (solver == SolverJob::State::Failed) {
            SetStatus(m_solver.failure(), true);
        }
    }
    // Each edit moves the due time on, so a burst is written once: edits at 10.0 s and 10.5 s lead
    // to one write in the first frame at or after 11.5 s.
    if (m_doc.state() != m_recoveredState && Seconds() >= m_recoveryDue) {
        KeepRecovery();
    }
    return m_open;
}

// Tries the baked level first and falls back on the level as written. After a false return the old
// picture is gone, so callers have to build the document again or leave that to Frame.
bool EditorApp::ShowDocument(const Json& doc, ContentErrors& errors) {
    m_view.reset(); // one world at a time: the bake and the picture build their own
    level_tool::LevelSource source;
    if (!level_tool::ParseSource(doc, m_doc.SourceName(), source, errors)) {
        return false;
    }
    // The picture shows the heaps filled as the game's first frame has them; a level that does
    // not bake yet is shown as it is written.
    Json baked;
    // Kept apart from `errors`: a failed bake is no reason to refuse a document, so its faults do
    // not reach the caller.
    ContentErrors bakeFaults;
    const bool bakes = level_tool::Bake(source, baked, bakeFaults);
    m_view = std::make_unique<EditView>();
    if (bakes && m_view->Build(baked, source.file, bakeFaults)) {
        return true;
    }
    m_view = std::make_unique<EditView>();
    return m_view->Build(source.level, source.file, errors);
}

void EditorApp::RebuildView() {
    ContentErrors errors;
    if (!ShowDocument(m_doc.doc(), errors)) {
        SetStatus(errors.empty() ? "the level does not build" : errors.front().ToString(), true);
    }
    // Marks this state as shown, so Frame does not build it again until the state changes or the
    // view is dropped.
    m_builtState = m_doc.state();
    // A selection past the last part (after an undo of an add) goes.
    std::erase_if(m_selection, [this](size_t i) { return i >= PartCount(m_doc.doc()); });
}

// Edits a copy, builds its picture, and only then hands it to the document as one step. Each early
// return leaves the document untouched.
bool EditorApp::Commit(const std::string& label, const std::function<void(Json&)>& edit) {
    if (m_play) {
        SetStatus("stop the play to edit the level", true);
        return false;
    }
    Json next = m_doc.doc();
    edit(next);
    // An edit that changes nothing adds no undo step and leaves the status alone. A preview in
    // progress also stays, so the caller still has to end it.
    if (next == m_doc.doc()) {
        return false;
    }
    if (HoldsNonFinite(next)) {
        SetStatus("refused: " + label + " gives a number that is not finite", true);
        return false;
    }
    ContentErrors errors;
    if (!ShowDocument(next, errors)) {
        SetStatus("refused: " + (errors.empty() ? label : errors.front().ToString()), true);
        // ShowDocument has already thrown the old picture away, so the unchanged document is built
        // again.
        RebuildView();
        return false;
    }
    m_doc.Apply(label, [&next](Json& d) { d = std::move(next); });
    // The picture built for the check above already shows this state; recording that saves Frame a
    // second build, and also ends the preview's claim on the view.
    m_builtState = m_doc.state();
    m_previewing = false;
    m_recoveryDue = Seconds() + kRecoveryDelay;
    SetStatus(label);
    return true;
}

// The faults are dropped, since a drag may pass through levels that do not build. The flag keeps
// Frame from putting the document's own picture back.
void EditorApp::Preview(const Json& doc) {
    ContentErrors errors;
    ShowDocument(doc, errors);
    m_previewing = true;
}

void EditorApp::EndPreview() {
    // Does nothing after a successful Commit, which clears the flag itself.
    if (m_previewing) {
        m_previewing = false;
        RebuildView();
    }
}

void EditorApp::Undo() {
    if (m_play) {
        return;
    }
    // The label is read before the undo, which changes the step it names. The picture is not
    // touched here: Frame sees the new state and builds it.
    const std::string label = m_doc.UndoLabel();
    if (m_doc.Undo()) {
        m_recoveryDue = Seconds() + kRecoveryDelay;
        SetStatus("undid " + label);
    }
}

void EditorApp::Redo() {
    if (m_play) {
        return;
    }
    const std::string label = m_doc.RedoLabel();
    if (m_doc.Redo()) {
        m_recoveryDue = Seconds() + kRecoveryDelay;
        SetStatus("redid " + label);
    }
}

// ---- files ----

void EditorApp::NewLevel() {
    // Ends a running play before the document under it is replaced.
    Stop();
    m_doc.New(BlankLevel());
    m_selection.clear();
    m_checks.clear();
    FindPlace();
    SetStatus("a new level: place its parts from the palette");
    OfferRecovery();
}

bool EditorApp::Open(const std::string& path) {
    Stop();
    std::string error;
    if (!m_doc.Load(path, error)) {
        SetStatus(error, true);
        return false;
    }
    // Reached only after a successful load, so a file that does not open leaves the selection and
    // the checks as they were. Part indices of the old level mean nothing in the new one.
    m_selection.clear();
    m_checks.clear();
    // Counts the loaded state as already kept. Otherwise a later frame would call KeepRecovery,
    // find the document clean and delete the recovery file while its offer is still unanswered.
    m_recoveredState = m_doc.state();
    FindPlace();
    SetStatus("opened " + path);
    OfferRecovery();
    return true;
}

bool EditorApp::Save() {
    if (m_doc.path().empty()) {
        return SaveAs(NextSourcePath());
    }
    std::string error;
    if (!m_doc.Save(error)) {
        SetStatus(error, true);
        return false;
    }
    DropRecovery();
    SetStatus("saved " + m_doc.path());
    if (InContentSources()) {
        // WriteBaked's message, good or bad, replaces the one above. Save still returns true when
        // the bake fails, because the source itself has been written.
        WriteBaked(); // the game reads the bake: it follows every save
    }
    return true;
}

bool EditorApp::SaveAs(const std::string& path) {
    // RecoveryPath depends on the document's path, which SaveAs changes, so the old one is taken
    // first; DropRecovery below then clears the one for the new path.
    const std::string oldRecovery = RecoveryPath();
    std::string error;
    if (!m_doc.SaveAs(path, error)) {
        SetStatus(error, true);
        return false;
    }
    std::error_code ec;
    fs::remove(oldRecovery, ec);
    DropRecovery();
    FindPlace();
    SetStatus("saved " + path);
    if (InContentSources()) {
        WriteBaked();
    }
    return true;
}

std::string EditorApp::NextSourcePath() const {
    const std::string folder = m_options.newLevels.empty() ? Content::Root() + "/" + level_tool::SourceFolder()
                                                           : m_options.newLevels;
    // Takes the first free number, so gaps are filled: with level_001 and level_003 present it
    // gives level_002. No file is created, so a second call before saving returns the same name.
    for (int n = 1;; ++n) {
        char name[32];
        std::snprintf(name, sizeof name, "/level_%03d.json", n);
        if (!fs::exists(folder + name)) {
            return folder + name;
        }
    }
}

void EditorApp::RequestClose() {
    if (!m_doc.dirty()) {
        DropRecovery();
        m_open = false;
        return;
    }
    // The work is kept in the recovery file at once, whatever the answer will be.
    KeepRecovery();
    // The window stays open: the flag is there for the panels to ask, and CloseNow or CancelClose
    // gives the answer.
    m_closeAsked = true;
}

std::string EditorApp::RecoveryPath() const {
    std::string folder = m_options.recoveryDir;
    if (folder.empty()) {
        // SDL allocates this string, so it is copied and then released with SDL_free; it is null
        // when SDL has no such folder, and the scratch folder is used instead.
        if (char* pref = SDL_GetPrefPath("kast", "kast-edit")) {
            folder = pref;
            SDL_free(pref);
        } else {
            folder = m_scratch;
        }
    }
    return RecoveryFile::PathFor(folder, m_doc.path());
}

void EditorApp::KeepRecovery() {
    // Set before the write is tried, so a write that fails is not repeated in every frame; the
    // next change of state brings the next try.
    m_recoveredState = m_doc.state();
    // Reached with a clean document when, for example, edits were undone back to the saved state;
    // a recovery file would then be out of date.
    if (!m_doc.dirty()) {
        DropRecovery();
        return;
    }
    if (!RecoveryFile::Keep(RecoveryPath(), m_doc.path(), m_doc.doc())) {
        SetStatus("cannot keep unsaved work in " + RecoveryPath(), true);
    }
}

void EditorApp::DropRecovery() {
    RecoveryFile::Drop(RecoveryPath());
    m_recoveredState = m_doc.state();
}

// Looks the file up by the document's path and compares with its content, so it is called after
// the document has been loaded or made new.
void EditorApp::OfferRecovery() { m_recoveryOffer = RecoveryFile::Offer(RecoveryPath(), m_doc.path(), m_doc.doc()); }

void EditorApp::AcceptRecovery() {
    if (m_recoveryOffer) {
        Json doc = std::move(*m_recoveryOffer);
        m_recoveryOffer.reset();
        // Goes in as an ordinary edit: it is refused if it does not build, it can be undone, and
        // the file on disk stays as it is until a save.
        if (Commit("Recover unsaved work", [&doc](Json& d) { d = doc; })) {
            SetStatus("recovered the unsaved work; save to keep it");
        }
    }
}

void EditorApp::DeclineRecovery() {
    m_recoveryOffer.reset();
    DropRecovery();
}

// ---- play, bake, validate, solve ----

level_tool::LevelSource EditorApp::CurrentSource() const {
    level_tool::LevelSource source;
    ContentErrors errors;
    // Faults found here are not passed on; callers get whatever the parse filled in.
    level_tool::ParseSource(m_doc.doc(), m_doc.SourceName(), source, errors);
    return source;
}

bool EditorApp::Play() {
    // Pressing play during a play starts it over from the document.
    Stop();
    m_view.reset(); // one world at a time
    m_play = std::make_unique<PlaySession>();
    std::string error;
    if (!m_play->Start(CurrentSource(), error)) {
        // With both the session and the view gone, the next frame builds the edited level's
        // picture again.
        m_play.reset();
        SetStatus("cannot play: " + error, true);
        return false;
    }
    SetStatus("playing: touch the pins with the mouse; Stop (F5) returns to the level as edited");
    return true;
}

bool EditorApp::Replay() {
    const level_tool::SolveResult r = m_solver.result();
    if (m_solver.state() != SolverJob::State::Done || r.winningInput.empty()) {
        SetStatus("solve the level first: there is no winning order to replay", true);
        return false;
    }
    InputScript script;
    std::string error;
    // The order is parsed before Stop, so one that cannot be read leaves a running play going.
    if (!InputScript::Parse(r.winningInput, script, error)) {
        SetStatus("the winning order cannot be read: " + error, true);
        return false;
    }
    Stop();
    m_view.reset();
    m_play = std::make_unique<PlaySession>();
    if (!m_play->StartReplay(CurrentSource(), script, error)) {
        m_play.reset();
        SetStatus("cannot replay: " + error, true);
        return false;
    }
    SetStatus("replaying the winning order");
    return true;
}

void EditorApp::Stop() {
    // Does nothing, and leaves the status alone, when no play is running, so callers need not
    // check first.
    if (m_play) {
        m_play.reset();
        m_view.reset();
        SetStatus("stopped: back to the level as edited");
    }
}

void EditorApp::BakeAndValidate() {
    m_checks.clear();
    // Cleared first, so the early return below on a parse fault cannot leave an earlier pass
    // standing.
    m_checksPassed = false;
    ContentErrors errors;
    level_tool::LevelSource source;
    if (!level_tool::ParseSource(m_doc.doc(), m_doc.SourceName(), source, errors)) {
        for (const ContentError& e : errors) {
            m_checks.push_back(e.ToString());
        }
        return;
    }
    Json baked;
    level_tool::BakeReport report;
    m_view.reset(); // the bake builds a world of its own
    // The baked level is validated only when the bake succeeds. Both add to the same list, and the
    // level passes only if that list stays empty; nothing is written to disk.
    if (level_tool::Bake(source, baked, errors, &report)) {
        level_tool::ValidateLevelJson(baked, level_tool::BakedPathFor(source.file), errors);
    }
    for (const ContentError& e : errors) {
        m_checks.push_back(e.ToString());
    }
    m_checksPassed = errors.empty();
    if (m_checksPassed) {
        m_checks.push_back("bakes to " + std::to_string(report.particles) + " particles, " +
                           std::to_string(report.keyPins) + " key pins of " + std::to_string(report.pins) +
                           " pins, and validates as the game loads it");
    }
    SetStatus(m_checksPassed ? "the level bakes and validates" : "the level has faults: see Checks", !m_checksPassed);
}

bool EditorApp::WriteBaked() {
    ContentErrors errors;
    std::string text;
    level_tool::LevelSource source = CurrentSource();
    Json baked;
    m_view.reset();
    if (!level_tool::Bake(source, baked, errors)) {
        SetStatus("cannot bake: " + (errors.empty() ? std::string("?") : errors.front().ToString()), true);
        return false;
    }
    const std::string target = level_tool::BakedPathFor(source.file);
    if (!level_tool::WriteContentText(target, level_tool::FormatLevelJson(baked))) {
        SetStatus(target + ": cannot be written", true);
        return false;
    }
    SetStatus("saved and baked " + target);
    return true;
}

void EditorApp::FindPlace() {
    m_inSources = false;
    m_catalogueNumber = 0;
    if (m_doc.path().empty()) {
        return;
    }
    std::error_code ec;
    // Both paths are made canonical, so links and ".." do not hide a match, and the weak form
    // accepts paths that do not exist yet. The file must sit directly in the source folder; one in
    // a subfolder does not count.
    const fs::path folder = fs::weakly_canonical(fs::path(Content::Root()) / level_tool::SourceFolder(), ec);
    m_inSources = fs::weakly_canonical(fs::path(m_doc.path()), ec).parent_path() == folder;
    const std::vector<std::string> levels = level_tool::CatalogueLevels();
    const auto at = std::find(levels.begin(), levels.end(), level_tool::BakedPathFor(m_doc.SourceName()));
    // Turns the position into a number from 1: the first entry gives 1, the third 3. A level
    // outside the source folder gets 0 even if a listed level shares its name.
    m_catalogueNumber = m_inSources && at != levels.end() ? static_cast<int>(at - levels.begin()) + 1 : 0;
}

bool EditorApp::AddToCatalogue() {
    std::string error;
    // The catalogue is not touched for a level outside the sources; `error` then stays empty,
    // which selects the message below.
    if (!InContentSources() || !level_tool::AddToCatalogue(level_tool::BakedPathFor(m_doc.SourceName()), error)) {
        SetStatus(error.empty() ? "save the level among the sources first" : error, true);
        return false;
    }
    // Reads the catalogue again, so the number in the message is the one the level now has.
    FindPlace();
    SetStatus("the catalogue lists the level as level " + std::to_string(CatalogueNumber()));
    return true;
}

bool EditorApp::WriteSolution() {
    const level_tool::SolveResult r = m_solver.result();
    const int number = CatalogueNumber();
    if (r.winningInput.empty() || number == 0 || !InContentSources()) {
        SetStatus("a solution is recorded for a saved level of the catalogue that some order wins", true);
        return false;
    }
    const std::string level = level_tool::BakedPathFor(m_doc.SourceName());
    level_tool::SolveResult numbered = r;
    // The catalogue number is set on a copy; the solver's own result keeps its value.
    numbered.level = number;
    if (std::string failed; !level_tool::WriteSolution(level, numbered, failed)) {
        SetStatus(failed + ": cannot be written", true);
        return false;
    }
    SetStatus("recorded the winning orders in " + level_tool::SolutionPathFor(level) + " and " +
              WinningOrders::PathFor(level));
    return true;
}

std::string EditorApp::LevelToolPath() const {
    if (!m_options.levelTool.empty()) {
        return m_options.levelTool;
    }
    std::error_code ec;
    // On Linux this link names the running program: /opt/bin/kast-edit leads to
    // /opt/bin/kast-level. If it cannot be read, the path is empty and the result is the bare
    // relative name "kast-level".
    fs::path self = fs::read_symlink("/proc/self/exe", ec);
    return (self.parent_path() / "kast-level").string();
}

void EditorApp::Solve() {
    // Hands over the document's current text, so unsaved edits are solved too. The outcome is
    // reported later by Frame, when the solver's state changes.
    if (m_solver.Start(m_doc.Text(), m_doc.SourceName(), LevelToolPath(), m_scratch)) {
        SetStatus("solving in the background: every order of the pins and ropes is played");
    } else {
        SetStatus(m_solver.failure(), true);
    }
}

void EditorApp::SetStatus(std::string text, bool fault) {
    m_status = std::move(text);
    m_statusFault = fault;
    // Faults also go to the log, as the next message replaces the status line.
    if (fault) {
        log::Warning("kast-edit: ", m_status);
    }
}

std::optional<WindowRect> EditorApp::ControlRect(const std::string& label) const {
    auto it = m_controls.find(label);
    if (it == m_controls.end()) {
        return std::nullopt;
    }
    return it->second;
}

} // namespace kast::editor
