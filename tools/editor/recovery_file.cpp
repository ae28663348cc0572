/*
 * Keeps an unsaved document in a JSON file together with its level's path, and offers it back only
 * for that same path.
 */
#include "editor/recovery_file.h"

#include "level_tool/level_source.h"

#include <filesystem>

namespace kast::editor {

namespace fs = std::filesystem;

std::string RecoveryFile::PathFor(const std::string& folder, const std::string& levelPath) {
    // Only the stem is used, so levels of the same file name in different folders share one file;
    // Offer tells them apart by the stored path.
    const std::string stem = levelPath.empty() ? std::string("untitled") : fs::path(levelPath).stem().string();
    return (fs::path(folder) / "recovery" / (stem + ".json")).string();
}

bool RecoveryFile::Keep(const std::string& file, const std::string& levelPath, const Json& doc) {
    const Json keep = {{"path", levelPath}, {"doc", doc}};
    return level_tool::WriteTextFile(file, keep.dump(2) + "\n");
}

void RecoveryFile::Drop(const std::string& file) {
    // With an error code, removing a missing file does not throw.
    std::error_code ec;
    fs::remove(file, ec);
}

std::optional<Json> RecoveryFile::Offer(const std::string& file, const std::string& levelPath, const Json& current) {
    std::string text;
    if (!level_tool::ReadTextFile(file, text)) {
        return std::nullopt;
    }
    Json keep = Json::parse(text, nullptr, false);
    if (!keep.is_object() || !keep.contains("doc") || !keep["doc"].is_object() ||
        keep.value("path", std::string()) != levelPath || keep["doc"] == current) {
        return std::nullopt;
    }
    return keep["doc"];
}

} // namespace kast::editor
