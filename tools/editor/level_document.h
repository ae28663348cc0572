#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/content/json_fields.h"

namespace kast::editor {

// The level open in the editor: its source document ({ "seed", "solve", "about", "level" }),
// where it is saved, and the history of every edit. The document is the only truth: the picture
// in the editor and every play are built from it, and saving writes it in the house layout, so
// a level opened and saved without an edit keeps every byte.
class LevelDocument {
public:
    static constexpr size_t kHistoryDepth = 500; // edits that can be undone

    // A new level of the given document, not yet saved anywhere.
    void New(Json doc);
    // Opens a source file; false with `error` when it cannot be read as a source document.
    bool Load(const std::string& path, std::string& error);
    // Writes the document to its file (SaveAs names a new one); false with `error`.
    bool Save(std::string& error);
    bool SaveAs(const std::string& path, std::string& error);
    // The text a save writes.
    std::string Text() const;

    const Json& doc() const { return m_doc; }
    const std::string& path() const { return m_path; }
    // The file name, or "untitled" for a level never saved.
    std::string DisplayName() const;
    // The source name the level tool knows it by: "levels/src/level_007.json".
    std::string SourceName() const;
    // Changed since it was opened or last saved (an undo back to that point is no change).
    bool dirty() const { return m_state != m_savedState; }

    // Changes the document as one step of the history, named for the undo menu. An edit that
    // leaves the document as it was records nothing.
    void Apply(const std::string& label, const std::function<void(Json& doc)>& edit);
    bool Undo();
    bool Redo();
    bool CanUndo() const { return !m_undo.empty(); }
    bool CanRedo() const { return !m_redo.empty(); }
    const std::string& UndoLabel() const;
    const std::string& RedoLabel() const;
    // A number that changes with every change of the document (undo and redo included).
    uint64_t state() const { return m_state; }

private:
    struct Snapshot {
        std::string label; // the edit that leads away from this snapshot
        Json doc;
        uint64_t state = 0;
    };
    Json m_doc = Json::object();
    std::string m_path;
    uint64_t m_state = 0;
    uint64_t m_savedState = 0;
    uint64_t m_nextState = 1;
    std::vector<Snapshot> m_undo;
    std::vector<Snapshot> m_redo;
};

} // namespace kast::editor
