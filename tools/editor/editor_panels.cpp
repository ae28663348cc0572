/*
 * Lays out the editor's windows anew on each frame and turns clicks and finished edits into calls
 * on EditorApp. Draw places the windows from the display size and calls one method per panel;
 * Modals comes last, so that a popup asked for in the menu opens in the same frame. The level's
 * data is read from the document as Json, and changes to it go through Commit with a label and a
 * function that edits the Json. Parts are known by their index in the part list, and the selection
 * is a list of such indices.
 */
#include "editor/editor_panels.h"

#include "editor/editor_app.h"
#include "editor/level_canvas.h"
#include "editor/part_edits.h"
#include "level_tool/level_source.h"
#include "platform/content/content.h"
#include "platform/core/component.h"
#include "platform/core/scene_object.h"
#include "platform/core/transform.h"
#include "platform/core/type_registry.h"

#include <imgui.h>
#include <imgui_stdlib.h>

#include <algorithm>
#include <filesystem>

namespace kast::editor {

namespace {

// Fixed sizes in pixels; the level view gets the rest. A display 1280 wide leaves 1280 - 250 - 380
// = 650 for it.
constexpr float kLeftWidth = 250.0f;
constexpr float kRightWidth = 380.0f;
constexpr float kToolbarHeight = 40.0f;
constexpr float kStatusHeight = 26.0f;
// Draw sets each window's place and size itself on every frame, so the user may not move or fold a
// window, and ImGui keeps none of it in its settings file.
constexpr ImGuiWindowFlags kPanel = ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoResize |
                                    ImGuiWindowFlags_NoCollapse | ImGuiWindowFlags_NoSavedSettings;

const ImVec4 kGood(0.55f, 0.85f, 0.45f, 1.0f);
const ImVec4 kBad(1.0f, 0.45f, 0.35f, 1.0f);
const ImVec4 kGold(0.91f, 0.70f, 0.23f, 1.0f);

std::string TypeName(const Component& c) {
    // A component whose type is not registered has no entry and shows as "?".
    const ComponentRegistry::Entry* e = ComponentRegistry::Of(c);
    return e != nullptr ? e->name : std::string("?");
}

} // namespace

// Draws a button and reports its screen rectangle to the app under the full label, including what
// follows "##". That suffix is not shown, so "Cancel##open" and "Cancel##as" look alike but are
// recorded apart. The rectangle is recorded on every draw, pressed or not. Width 0 fits the text;
// -1 stretches to the right edge.
bool EditorPanels::Button(EditorApp& app, const char* label, float width) {
    const bool pressed = ImGui::Button(label, ImVec2(width, 0));
    const ImVec2 a = ImGui::GetItemRectMin();
    const ImVec2 b = ImGui::GetItemRectMax();
    app.RecordControl(label, {a.x, a.y, b.x - a.x, b.y - a.y});
    return pressed;
}

void EditorPanels::Draw(EditorApp& app, LevelCanvas& canvas) {
    const ImVec2 size = ImGui::GetIO().DisplaySize;
    MenuBar(app, canvas);
    const float top = ImGui::GetFrameHeight();

    ImGui::SetNextWindowPos(ImVec2(0, top));
    ImGui::SetNextWindowSize(ImVec2(size.x, kToolbarHeight));
    ImGui::Begin("Toolbar", nullptr, kPanel | ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_NoScrollbar);
    Toolbar(app);
    ImGui::End();

    const float bodyTop = top + kToolbarHeight;
    const float bodyHeight = size.y - bodyTop - kStatusHeight;
    ImGui::SetNextWindowPos(ImVec2(0, bodyTop));
    ImGui::SetNextWindowSize(ImVec2(kLeftWidth, bodyHeight));
    ImGui::Begin("Parts", nullptr, kPanel);
    // The palette leaves 250 pixels for the list of parts below it but keeps at least 120: a body
    // 634 high gives it 384, one 300 high gives it 120.
    ImGui::BeginChild("Palette", ImVec2(0, std::max(120.0f, bodyHeight - 250.0f)));
    PalettePanel(app);
    ImGui::EndChild();
    PartsPanel(app);
    ImGui::End();

    ImGui::SetNextWindowPos(ImVec2(size.x - kRightWidth, bodyTop));
    ImGui::SetNextWindowSize(ImVec2(kRightWidth, bodyHeight));
    ImGui::Begin("Inspector", nullptr, kPanel);
    SolverPanel(app);
    ChecksPanel(app);
    LevelPanel(app);
    InspectorPanel(app);
    ImGui::End();

    ImGui::SetNextWindowPos(ImVec2(kLeftWidth, bodyTop));
    // The width is held at 64 or more: on a display 600 wide, 600 - 250 - 380 would come to -30.
    ImGui::SetNextWindowSize(ImVec2(std::max(64.0f, size.x - kLeftWidth - kRightWidth), bodyHeight));
    // Padding is read when the window begins, so it is pushed before Begin for the canvas to fill
    // the window to its edges.
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(0, 0));
    // ImGui takes a window's identity only from "###Level" on, so the title can change with the
    // name, the play state and the unsaved mark while the window stays the same one.
    const std::string title = (app.play() != nullptr ? std::string("Playing ") : std::string("Level ")) +
                              app.document().DisplayName() + (app.document().dirty() ? " *" : "") + "###Level";
    ImGui::Begin(title.c_str(), nullptr, kPanel | ImGuiWindowFlags_NoScrollbar | ImGuiWindowFlags_NoScrollWithMouse);
    canvas.Draw(app);
    ImGui::End();
    ImGui::PopStyleVar();

    ImGui::SetNextWindowPos(ImVec2(0, size.y - kStatusHeight));
    ImGui::SetNextWindowSize(ImVec2(size.x, kStatusHeight));
    ImGui::Begin("Status", nullptr, kPanel | ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_NoScrollbar);
    ImGui::TextColored(app.statusIsFault() ? kBad : ImVec4(0.85f, 0.85f, 0.8f, 1.0f), "%s", app.status().c_str());
    ImGui::End();

    Modals(app);
}

// Menu entries show their keys as text only; HandleShortcuts is what reacts to them. Opening a
// popup from inside a menu would tie it to the menu's ID stack, so "Open..." and "Save as..." just
// set a flag, and Modals opens the popup at the level where it is drawn.
void EditorPanels::MenuBar(EditorApp& app, LevelCanvas& canvas) {
    if (!ImGui::BeginMainMenuBar()) {
        return;
    }
    LevelDocument& doc = app.document();
    if (ImGui::BeginMenu("File")) {
        if (ImGui::MenuItem("New level", "Ctrl+N")) {
            app.NewLevel();
        }
        if (ImGui::MenuItem("Open...")) {
            m_openAsked = true;
        }
        if (ImGui::MenuItem("Save", "Ctrl+S")) {
            app.Save();
        }
        if (ImGui::MenuItem("Save as...")) {
            // The field starts with the level's own path, or with a suggested one when the level
            // has no path yet.
            m_pathText = doc.path().empty() ? app.NextSourcePath() : doc.path();
            m_saveAsAsked = true;
        }
        ImGui::Separator();
        if (ImGui::MenuItem("Quit")) {
            app.RequestClose();
        }
        ImGui::EndMenu();
    }
    if (ImGui::BeginMenu("Edit")) {
        if (ImGui::MenuItem(("Undo " + doc.UndoLabel()).c_str(), "Ctrl+Z", false, doc.CanUndo())) {
            app.Undo();
        }
        if (ImGui::MenuItem(("Redo " + doc.RedoLabel()).c_str(), "Ctrl+Y", false, doc.CanRedo())) {
            app.Redo();
        }
        ImGui::EndMenu();
    }
    if (ImGui::BeginMenu("View")) {
        ImGui::MenuItem("Snap to grid", nullptr, &app.snap);
        ImGui::MenuItem("Phone frames and play area", nullptr, &app.showFrames);
        if (ImGui::MenuItem("Whole level")) {
            canvas.ResetView();
        }
        ImGui::EndMenu();
    }
    ImGui::EndMainMenuBar();
}

void EditorPanels::Toolbar(EditorApp& app) {
    LevelDocument& doc = app.document();
    if (Button(app, "New")) {
        app.NewLevel();
    }
    ImGui::SameLine();
    if (Button(app, "Save")) {
        app.Save();
    }
    ImGui::SameLine();
    ImGui::BeginDisabled(!doc.CanUndo());
    if (Button(app, "Undo")) {
        app.Undo();
    }
    ImGui::EndDisabled();
    ImGui::SameLine();
    ImGui::BeginDisabled(!doc.CanRedo());
    if (Button(app, "Redo")) {
        app.Redo();
    }
    ImGui::EndDisabled();
    ImGui::SameLine(0, 24);
    if (app.play() == nullptr) {
        if (Button(app, "Play")) {
            app.Play();
        }
    } else if (Button(app, "Stop")) {
        app.Stop();
    }
    ImGui::SameLine();
    // This outer block greys out baking, solving and replaying while a play runs; the inner one
    // around the replay button adds its own condition, and the two EndDisabled calls close both.
    ImGui::BeginDisabled(app.play() != nullptr);
    if (Button(app, "Bake & validate")) {
        app.BakeAndValidate();
    }
    ImGui::SameLine();
    if (app.solver().state() == SolverJob::State::Running) {
        if (Button(app, "Stop solving")) {
            app.solver().Cancel();
        }
    } else if (Button(app, "Solve")) {
        app.Solve();
    }
    ImGui::SameLine();
    // A replay needs a finished search that found a winning input; in any other state of the
    // solver the button is greyed out.
    ImGui::BeginDisabled(app.solver().state() != SolverJob::State::Done || app.solver().result().winningInput.empty());
    if (Button(app, "Replay win")) {
        app.Replay();
    }
    ImGui::EndDisabled();
    ImGui::EndDisabled();
    ImGui::SameLine(0, 24);
    ImGui::Checkbox("Snap", &app.snap);
    ImGui::SameLine();
    ImGui::SetNextItemWidth(80);
    ImGui::InputFloat("grid", &app.grid, 0.0f, 0.0f, "%.3g");
    // Held in range on every draw because the snapped arrow nudge uses it as its step: 0 becomes
    // 0.01 and 5 becomes 1.
    app.grid = std::clamp(app.grid, 0.01f, 1.0f);
    ImGui::SameLine();
    ImGui::Checkbox("Frames", &app.showFrames);
    // Asked again here, since the Play, Stop or Replay button above may have started or ended the
    // play in this same draw.
    if (PlaySession* play = app.play()) {
        ImGui::SameLine(0, 24);
        const char* outcome = level_tool::OutcomeName(play->outcome());
        ImGui::TextColored(play->outcome() == level_tool::PlayResult::Outcome::Win    ? kGood
                           : play->outcome() == level_tool::PlayResult::Outcome::Lose ? kBad
                                                                                      : kGold,
                           "%s %.1f s  %s", play->replaying() ? "replay" : "play", play->seconds(), outcome);
    }
}

void EditorPanels::PalettePanel(EditorApp& app) {
    ImGui::TextColored(kGold, "Palette");
    ImGui::TextDisabled("pick a part, then click in the level");
    std::string group;
    bool open = false;
    // A header is drawn whenever the group changes from one entry to the next, so the entries of a
    // group must stand together in Palette(); a group that came up twice would get two headers. A
    // closed group skips its buttons, but its header is still recorded.
    for (const PaletteEntry& e : Palette()) {
        if (e.group != group) {
            group = e.group;
            open = ImGui::CollapsingHeader(group.c_str(), group == "Pins" ? 0 : ImGuiTreeNodeFlags_DefaultOpen);
            const ImVec2 a = ImGui::GetItemRectMin();
            const ImVec2 b = ImGui::GetItemRectMax();
            app.RecordControl(group, {a.x, a.y, b.x - a.x, b.y - a.y});
        }
        if (!open) {
            continue;
        }
        // The entry is matched by address, so Palette() has to give the same objects on each draw.
        // The answer is kept in a local because Arm below may change it, and the colour pushed
        // here must be popped exactly once.
        const bool armed = app.armed() == &e;
        if (armed) {
            ImGui::PushStyleColor(ImGuiCol_Button, ImVec4(0.91f, 0.70f, 0.23f, 0.9f));
        }
        if (Button(app, e.label.c_str(), -1.0f)) {
            app.Arm(armed ? nullptr : &e);
        }
        if (armed) {
            ImGui::PopStyleColor();
        }
    }
}

void EditorPanels::PartsPanel(EditorApp& app) {
    ImGui::Spacing();
    ImGui::TextColored(kGold, "In the level");
    const Json& parts = Parts(app.document().doc());
    ImGui::BeginChild("PartList", ImVec2(0, 0), true);
    for (size_t i = 0; i < parts.size(); ++i) {
        const std::string name = parts[i].value("name", std::string("(no name)"));
        const std::string kind = parts[i].value("prefab", std::string());
        const bool chosen = std::find(app.selection().begin(), app.selection().end(), i) != app.selection().end();
        // Two parts may share a name, so the index keeps their rows apart for ImGui.
        ImGui::PushID(static_cast<int>(i));
        if (ImGui::Selectable(name.c_str(), chosen)) {
            std::vector<size_t> s = app.selection();
            // Ctrl or Shift toggles one row: with 1 and 3 selected, clicking 3 leaves 1, and
            // clicking 2 gives 1, 3, 2. A plain click selects that row alone.
            if (ImGui::GetIO().KeyCtrl || ImGui::GetIO().KeyShift) {
                if (chosen) {
                    std::erase(s, i);
                } else {
                    s.push_back(i);
                }
            } else {
                s = {i};
            }
            app.Select(s);
        }
        if (!kind.empty()) {
            ImGui::SameLine();
            ImGui::TextDisabled("%s", kind.c_str());
        }
        ImGui::PopID();
    }
    ImGui::EndChild();
}

void EditorPanels::ObjectKeys(EditorApp& app, size_t index) {
    const Json& part = Parts(app.document().doc())[index];
    auto set = [&](const char* label, const char* key, Json value) {
        app.Commit(std::string("Set ") + label, [&](Json& d) { SetPartKey(Parts(d)[index], key, value); });
    };
    std::string name = part.value("name", std::string());
    if (ImGui::InputText("name", &name, ImGuiInputTextFlags_EnterReturnsTrue) || ImGui::IsItemDeactivatedAfterEdit()) {
        if (!name.empty() && name != part.value("name", std::string())) {
            set("name", "name", name);
        }
    }
    if (part.contains("prefab")) {
        ImGui::TextDisabled("instance of %s", part["prefab"].get<std::string>().c_str());
    }
    std::string tag = part.value("tag", std::string());
    ImGui::InputText("tag", &tag);
    if (ImGui::IsItemDeactivatedAfterEdit()) {
        // An empty tag takes the key out of the part instead of storing an empty string.
        if (tag.empty()) {
            app.Commit("Clear tag", [&](Json& d) { Parts(d)[index].erase("tag"); });
        } else {
            set("tag", "tag", tag);
        }
    }
    const Vec2 pos = PartPosition(part);
    float xy[2] = {pos.x, pos.y};
    ImGui::InputFloat2("position", xy, "%.3f");
    if (ImGui::IsItemDeactivatedAfterEdit()) {
        set("position", "position", TidyVec({xy[0], xy[1]}));
    }
    float rotation = PartRotation(part);
    ImGui::InputFloat("rotation", &rotation, 0.0f, 0.0f, "%.1f");
    if (ImGui::IsItemDeactivatedAfterEdit()) {
        // The field shows the full angle but RotateParts takes a turn, so the difference is
        // passed: from 30 to 90 is a turn by 60.
        const float by = rotation - PartRotation(part);
        app.Commit("Set rotation", [&](Json& d) { RotateParts(d, {index}, by); });
    }
    Vec2 scale{1.0f, 1.0f};
    // A missing scale, or one that is not an array of two, counts as {1, 1}; facing such a part
    // the other way then writes [-1, 1].
    if (part.contains("scale") && part["scale"].is_array() && part["scale"].size() == 2) {
        scale = {part["scale"][0].get<float>(), part["scale"][1].get<float>()};
    }
    // Characters and markers face the way the sign of their horizontal scale says.
    if (part.value("prefab", std::string()).rfind("characters/", 0) == 0 &&
        ImGui::Button("Face the other way")) {
        set("facing", "scale", Json::array({Tidy(-scale.x), Tidy(scale.y)}));
    }
    Vec2 size;
    bool circle = false;
    if (PartSize(part, size, circle)) {
        float wh[2] = {size.x, size.y};
        ImGui::InputFloat2(circle ? "diameter" : "size", wh, "%.3f");
        if (ImGui::IsItemDeactivatedAfterEdit()) {
            app.Commit("Resize", [&](Json& d) { ResizePart(d, index, {wh[0], wh[1]}); });
        }
    }
}

// Shows each component of the object under its own header and goes down into its children,
// building the path that SetPartField uses to find the field in the Json. With root set, the
// fields are written to the "level" entry and part is not used; otherwise they go to the part at
// that index. A change in one of the object's own components ends the call at once.
void EditorPanels::Components(EditorApp& app, SceneObject& object, const std::string& childPath, bool root,
                              size_t part) {
    std::map<std::string, int> seen;
    for (Component* c : object.GetComponents<Component>()) {
        const std::string type = TypeName(*c);
        if (type == "Transform") {
            continue;
        }
        // Numbers the components of one type on an object: two of the same type get 0 and 1. It
        // counts before the header may turn out closed, so neither the numbers nor the SpawnObject
        // test below depend on what is unfolded.
        const int typeIndex = seen[type]++;
        const std::string header = (childPath.empty() ? type : childPath + " / " + type) + "##" + childPath + type +
                                   std::to_string(typeIndex);
        if (!ImGui::CollapsingHeader(header.c_str(), childPath.empty() ? ImGuiTreeNodeFlags_DefaultOpen : 0)) {
            continue;
        }
        if (!m_inspector.Inspect(*c)) {
            continue;
        }
        const std::string key = m_inspector.changedKey();
        const Json value = m_inspector.changedValue();
        app.Commit("Set " + type + "." + key, [&](Json& d) {
            Json& node = root ? d["level"] : Parts(d)[part];
            SetPartField(node, childPath, type, typeIndex, key, value);
        });
        return; // the picture was built again: its objects are gone
    }
    for (Transform* t : object.transform.children()) {
        SceneObject& child = t->gameObject();
        if (root || seen.count("SpawnObject") != 0) {
            break; // the root's children are the parts; a heap's are the bake's, not the file's
        }
        // Names are joined from the part downwards, without the part's own: a child "Arm" holding
        // "Hand" gives "Arm/Hand".
        const std::string path = childPath.empty() ? child.name : childPath + "/" + child.name;
        if (ImGui::TreeNode(path.c_str())) {
            Components(app, child, path, root, part);
            ImGui::TreePop();
        }
    }
}

void EditorPanels::InspectorPanel(EditorApp& app) {
    ImGui::Spacing();
    ImGui::TextColored(kGold, "Inspector");
    EditView* view = app.view();
    if (app.play() != nullptr || view == nullptr) {
        ImGui::TextDisabled("stop the play to edit");
        return;
    }
    if (!app.selection().empty()) {
        const std::vector<size_t> chosen = app.selection();
        if (Button(app, "Duplicate")) {
            std::vector<size_t> copies;
            if (app.Commit("Duplicate", [&](Json& d) { copies = DuplicateParts(d, chosen, {0.3f, -0.3f}); })) {
                app.Select(copies);
            }
            return;
        }
        ImGui::SameLine();
        if (Button(app, "Turn 90")) {
            app.Commit("Rotate", [&](Json& d) { RotateParts(d, chosen, 90.0f); });
            return;
        }
        ImGui::SameLine();
        if (Button(app, "Delete")) {
            if (app.Commit("Delete", [&](Json& d) { RemoveParts(d, chosen); })) {
                app.Select({});
            }
            return;
        }
    }
    if (app.selection().size() != 1) {
        ImGui::TextDisabled(app.selection().empty() ? "select a part: click it, or drag a box" : "%zu parts selected",
                            app.selection().size());
        if (!app.selection().empty()) {
            ImGui::TextDisabled("drag to move them; Ctrl+D copies, Delete removes, R turns");
        }
        return;
    }
    const size_t index = app.selection().front();
    SceneObject* object = view->Part(index);
    if (object == nullptr || index >= PartCount(app.document().doc())) {
        return;
    }
    ImGui::PushID(static_cast<int>(index));
    ObjectKeys(app, index);
    Components(app, *object, "", false, index);
    ImGui::PopID();
}

void EditorPanels::LevelPanel(EditorApp& app) {
    if (!ImGui::CollapsingHeader("Level", ImGuiTreeNodeFlags_DefaultOpen)) {
        return;
    }
    const Json& doc = app.document().doc();
    if (app.InContentSources()) {
        if (const int number = app.CatalogueNumber(); number > 0) {
            ImGui::TextDisabled("level %d of the catalogue", number);
        } else if (Button(app, "Add to the catalogue")) {
            app.AddToCatalogue();
        }
    } else {
        ImGui::TextDisabled("not among the game's sources: the game does not see it");
    }
    std::string about = doc.value("about", std::string());
    ImGui::InputTextMultiline("about", &about, ImVec2(-1, 44));
    if (ImGui::IsItemDeactivatedAfterEdit()) {
        app.Commit("Set about", [&](Json& d) { d["about"] = about; });
    }
    int seed = doc.contains("seed") && doc["seed"].is_number_unsigned() ? doc["seed"].get<int>() : 1;
    ImGui::InputInt("seed", &seed);
    if (ImGui::IsItemDeactivatedAfterEdit() && seed >= 0) {
        // Stored through an unsigned type because the read above accepts no signed number: a plain
        // int would be kept as signed, and the field would fall back to 1. Negative input is
        // dropped.
        app.Commit("Set seed", [&](Json& d) { d["seed"] = static_cast<uint64_t>(seed); });
    }
    float wait = doc.contains("solve") ? doc["solve"].value("wait", 1.5f) : 1.5f;
    ImGui::InputFloat("seconds between moves", &wait, 0.0f, 0.0f, "%.2f");
    if (ImGui::IsItemDeactivatedAfterEdit()) {
        app.Commit("Set solver wait", [&](Json& d) { d["solve"]["wait"] = Tidy(wait); });
    }
    // The level's root object is reached as the parent of its first part, so a level without parts
    // shows no root components here.
    if (EditView* view = app.view(); view != nullptr && app.play() == nullptr && view->PartCount() > 0) {
        if (SceneObject* first = view->Part(0); first != nullptr && first->transform.parent() != nullptr) {
            ImGui::PushID("root");
            Components(app, first->transform.parent()->gameObject(), "", true, 0);
            ImGui::PopID();
        }
    }
}

void EditorPanels::ChecksPanel(EditorApp& app) {
    if (app.checks().empty()) {
        return;
    }
    if (!ImGui::CollapsingHeader("Checks", ImGuiTreeNodeFlags_DefaultOpen)) {
        return;
    }
    for (const std::string& line : app.checks()) {
        ImGui::PushTextWrapPos(0.0f);
        ImGui::TextColored(app.checksPassed() ? kGood : kBad, "%s", line.c_str());
        ImGui::PopTextWrapPos();
    }
    if (app.checksPassed() && Button(app, "Write the baked level")) {
        app.WriteBaked();
    }
}

// What is shown depends on the job's state: nothing when idle, the message alone after a failure,
// counts while it runs, and the full judgement once it has ended.
void EditorPanels::SolverPanel(EditorApp& app) {
    SolverJob& job = app.solver();
    if (job.state() == SolverJob::State::Idle) {
        return;
    }
    if (!ImGui::CollapsingHeader("Solver", ImGuiTreeNodeFlags_DefaultOpen)) {
        return;
    }
    if (job.state() == SolverJob::State::Failed) {
        ImGui::PushTextWrapPos(0.0f);
        ImGui::TextColored(kBad, "%s", job.failure().c_str());
        ImGui::PopTextWrapPos();
        return;
    }
    const level_tool::SolveResult r = job.result();
    const bool running = job.state() == SolverJob::State::Running;
    char label[64];
    // Wins and losses together are the orders dealt with: 3 wins and 5 losses of 24 give "8 of 24
    // orders".
    std::snprintf(label, sizeof label, "%lld of %lld orders", r.wins + r.losses, r.orders);
    ImGui::ProgressBar(running ? job.progress() : 1.0f, ImVec2(-1, 0), label);
    ImGui::Text("%d moves, %d plays%s", r.moves, r.plays, running ? "..." : "");
    ImGui::TextColored(r.wins > 0 ? kGood : kBad, "wins %lld", r.wins);
    ImGui::SameLine();
    ImGui::TextColored(kBad, "  losses %lld (lost %lld, stuck %lld)", r.losses, r.lost, r.stuck);
    if (running) {
        return;
    }
    // A win by the key pins alone counts against a level unless it is a tutorial, which then shows
    // green with "win (a tutorial may)".
    const bool walk = r.KeyPinsAloneWin() && !r.tutorial;
    ImGui::TextColored(walk ? kBad : kGood, "no-walk: the key pins alone %s%s",
                       r.keyPinsAlone == "win" ? "win" : r.keyPinsAlone == "lose" ? "lose" : "do not end it",
                       r.tutorial ? " (a tutorial may)" : "");
    const level_tool::IdleResult idle = job.idle();
    if (idle.Passes()) {
        ImGui::TextColored(kGood, "idle: untouched for %.0f s, nothing happens", static_cast<double>(level_tool::kIdleSeconds));
    } else {
        ImGui::TextColored(kBad, "idle: untouched, the level %s after %.1f s", idle.outcome == "win" ? "wins" : "is lost",
                           idle.decidedAt);
    }
    const std::string verdict = r.Verdict();
    ImGui::PushTextWrapPos(0.0f);
    // Three endings: no verdict and a passed idle test make it a puzzle; no verdict but a failed
    // idle test says that it decides itself; a verdict text is shown as it is, even if the idle
    // test failed too.
    if (verdict.empty() && idle.Passes()) {
        ImGui::TextColored(kGood, "a puzzle: %lld of %lld orders win", r.wins, r.orders);
    } else {
        ImGui::TextColored(kBad, "%s", verdict.empty() ? "it decides itself: a player must have time to look" : verdict.c_str());
    }
    if (!r.winningInput.empty()) {
        ImGui::TextDisabled("a winning order:");
        ImGui::TextUnformatted(r.winningInput.c_str());
    }
    ImGui::PopTextWrapPos();
    // The tests come before Button, so the button is not drawn at all unless there is a winning
    // order and the level is both in the catalogue and among the content sources.
    if (!r.winningInput.empty() && app.CatalogueNumber() > 0 && app.InContentSources() &&
        Button(app, "Record as the level's solution")) {
        app.WriteSolution();
    }
}

void EditorPanels::Modals(EditorApp& app) {
    if (app.closeAsked() && !ImGui::IsPopupOpen("Unsaved changes")) {
        ImGui::OpenPopup("Unsaved changes");
    }
    if (ImGui::BeginPopupModal("Unsaved changes", nullptr, ImGuiWindowFlags_AlwaysAutoResize)) {
        ImGui::Text("%s has changes that are not saved.", app.document().DisplayName().c_str());
        ImGui::TextDisabled("They are kept in %s until you decide.", app.RecoveryPath().c_str());
        if (Button(app, "Save and close")) {
            // If Save fails, CloseNow is not called and the editor stays open.
            if (app.Save()) {
                app.CloseNow();
            }
            ImGui::CloseCurrentPopup();
        }
        ImGui::SameLine();
        if (Button(app, "Close without saving")) {
            app.CloseNow(); // the recovery file stays: nothing is lost by a slip
            ImGui::CloseCurrentPopup();
        }
        ImGui::SameLine();
        if (Button(app, "Cancel")) {
            // The request itself must be withdrawn, or the test at the top would open the popup
            // again on the next frame.
            app.CancelClose();
            ImGui::CloseCurrentPopup();
        }
        ImGui::EndPopup();
    }
    if (app.recoveryOffered() && !ImGui::IsPopupOpen("Recover")) {
        ImGui::OpenPopup("Recover");
    }
    if (ImGui::BeginPopupModal("Recover", nullptr, ImGuiWindowFlags_AlwaysAutoResize)) {
        ImGui::Text("Unsaved work on %s was kept from an earlier session.", app.document().DisplayName().c_str());
        if (Button(app, "Recover it")) {
            app.AcceptRecovery();
            ImGui::CloseCurrentPopup();
        }
        ImGui::SameLine();
        if (Button(app, "Discard it")) {
            app.DeclineRecovery();
            ImGui::CloseCurrentPopup();
        }
        ImGui::EndPopup();
    }
    if (m_openAsked) {
        ImGui::OpenPopup("Open level");
        m_openAsked = false;
    }
    if (ImGui::BeginPopupModal("Open level", nullptr, ImGuiWindowFlags_AlwaysAutoResize)) {
        ImGui::BeginChild("sources", ImVec2(360, 320), true);
        for (const std::string& file : level_tool::SourceFiles()) {
            if (ImGui::Selectable(file.c_str())) {
                app.Open(Content::Root() + "/" + file);
                ImGui::CloseCurrentPopup();
            }
        }
        ImGui::EndChild();
        if (Button(app, "Cancel##open")) {
            ImGui::CloseCurrentPopup();
        }
        ImGui::EndPopup();
    }
    if (m_saveAsAsked) {
        ImGui::OpenPopup("Save as");
        m_saveAsAsked = false;
    }
    if (ImGui::BeginPopupModal("Save as", nullptr, ImGuiWindowFlags_AlwaysAutoResize)) {
        ImGui::SetNextItemWidth(480);
        ImGui::InputText("file", &m_pathText);
        // Button comes first in the test, so it is drawn even while the path is empty; pressing it
        // then does nothing.
        if (Button(app, "Save##as") && !m_pathText.empty()) {
            app.SaveAs(m_pathText);
            ImGui::CloseCurrentPopup();
        }
        ImGui::SameLine();
        if (Button(app, "Cancel##as")) {
            ImGui::CloseCurrentPopup();
        }
        ImGui::EndPopup();
    }
}

} // namespace kast::editor
