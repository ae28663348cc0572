/*
 * Holds one level's JSON and its history as two stacks of whole-document snapshots. New, Load and
 * each real edit take a fresh number from m_nextState, and that number travels with its document
 * through undo and redo. Comparing it with the number at the last save tells whether anything is
 * unsaved, without comparing documents.
 */
#include "editor/level_document.h"

#include "level_tool/level_source.h"

#include <filesystem>

namespace kast::editor {

namespace fs = std::filesystem;

void LevelDocument::New(Json doc) {
    m_doc = std::move(doc);
    m_path.clear();
    m_undo.clear();
    m_redo.clear();
    m_state = m_nextState++;
    // Numbers are handed out from 1 upward, so no new document can match 0.
    m_savedState = 0; // never saved: unsaved from the start
}

bool LevelDocument::Load(const std::string& path, std::string& error) {
    std::string text;
    if (!level_tool::ReadTextFile(path, text)) {
        error = path + ": cannot be read";
        return false;
    }
    Json doc = Json::parse(text, nullptr, false);
    if (doc.is_discarded()) {
        error = path + ": not valid JSON";
        return false;
    }
    // Parsed only as a check; the JSON itself is what is kept. The members change after every test
    // has passed, so a failed load leaves the open level and its history alone.
    level_tool::LevelSource source;
    ContentErrors errors;
    if (!level_tool::ParseSource(doc, path, source, errors)) {
        error = errors.front().ToString();
        return false;
    }
    m_doc = std::move(doc);
    m_path = path;
    m_undo.clear();
    m_redo.clear();
    m_state = m_nextState++;
    m_savedState = m_state;
    return true;
}

std::string LevelDocument::Text() const { return level_tool::SourceText(m_doc); }

bool LevelDocument::Save(std::string& error) {
    if (m_path.empty()) {
        error = "the level has no file yet: save it as a new file";
        return false;
    }
    return SaveAs(m_path, error);
}

bool LevelDocument::SaveAs(const std::string& path, std::string& error) {
    if (!level_tool::WriteTextFile(path, Text())) {
        error = path + ": cannot be written";
        return false;
    }
    // The new path is taken only once the write has succeeded.
    m_path = path;
    m_savedState = m_state;
    return true;
}

std::string LevelDocument::DisplayName() const {
    return m_path.empty() ? std::string("untitled") : fs::path(m_path).filename().string();
}

std::string LevelDocument::SourceName() const {
    return level_tool::SourceFolder() + "/" + (m_path.empty() ? std::string("level_new.json") : DisplayName());
}

void LevelDocument::Apply(const std::string& label, const std::function<void(Json&)>& edit) {
    Json next = m_doc;
    edit(next);
    if (next == m_doc) {
        return;
    }
    m_undo.push_back({label, std::move(m_doc), m_state});
    // Past the limit the oldest step is dropped.
    if (m_undo.size() > kHistoryDepth) {
        m_undo.erase(m_undo.begin());
    }
    // A new edit starts another branch, so the undone steps no longer fit.
    m_redo.clear();
    m_doc = std::move(next);
    m_state = m_nextState++;
}

bool LevelDocument::Undo() {
    if (m_undo.empty()) {
        return false;
    }
    Snapshot back = std::move(m_undo.back());
    m_undo.pop_back();
    // The label moves along with the step, so redo names the same edit that undo did.
    m_redo.push_back({back.label, std::move(m_doc), m_state});
    m_doc = std::move(back.doc);
    m_state = back.state;
    return true;
}

bool LevelDocument::Redo() {
    if (m_redo.empty()) {
        return false;
    }
    Snapshot forward = std::move(m_redo.back());
    m_redo.pop_back();
    m_undo.push_back({forward.label, std::move(m_doc), m_state});
    m_doc = std::move(forward.doc);
    m_state = forward.state;
    return true;
}

const std::string& LevelDocument::UndoLabel() const {
    // The result is a reference, so the empty case needs a string that outlives the call.
    static const std::string none;
    return m_undo.empty() ? none : m_undo.back().label;
}

const std::string& LevelDocument::RedoLabel() const {
    static const std::string none;
    return m_redo.empty() ? none : m_redo.back().label;
}

} // namespace kast::editor
