#pragma once

namespace kast::editor {

class EditorApp;

// The editor's keys: Ctrl+Z and Ctrl+Y (or Ctrl+Shift+Z) undo and redo, Ctrl+S saves, Ctrl+N
// starts a level, F5 plays and stops, Escape stops the play or drops the selection, Ctrl+D copies,
// Delete removes, R turns by 90 degrees (Shift+R back), the arrows nudge by a grid step. None of
// them while a field takes typing.
void HandleShortcuts(EditorApp& app);

} // namespace kast::editor
