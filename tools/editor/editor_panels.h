#pragma once

#include <string>

#include "editor/field_inspector.h"

namespace kast {
class SceneObject;
}

namespace kast::editor {

class EditorApp;
class LevelCanvas;

// The editor's panels around the level view: the menu and tool bars, the palette of level parts,
// the list of the level's parts, the inspector of the selected part (built from each
// component's described fields), the level's own settings, the checks of the bake and the
// solver's progress and verdict, and the questions about unsaved work.
class EditorPanels {
public:
    void Draw(EditorApp& app, LevelCanvas& canvas);

private:
    void MenuBar(EditorApp& app, LevelCanvas& canvas);
    void Toolbar(EditorApp& app);
    void PalettePanel(EditorApp& app);
    void PartsPanel(EditorApp& app);
    void InspectorPanel(EditorApp& app);
    void ObjectKeys(EditorApp& app, size_t part);
    void Components(EditorApp& app, SceneObject& object, const std::string& childPath, bool root, size_t part);
    void LevelPanel(EditorApp& app);
    void ChecksPanel(EditorApp& app);
    void SolverPanel(EditorApp& app);
    void Modals(EditorApp& app);
    // A button whose place is recorded under its label.
    bool Button(EditorApp& app, const char* label, float width = 0.0f);

    FieldInspector m_inspector;
    bool m_openAsked = false;
    bool m_saveAsAsked = false;
    std::string m_pathText;
};

} // namespace kast::editor
