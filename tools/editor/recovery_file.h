#pragma once

#include <optional>
#include <string>

#include "platform/content/json_fields.h"

namespace kast::editor {

// Unsaved work on one level, kept on disk a moment after every edit, so that neither a close
// nor a crash loses it: { "path": the level's file ("" for a new one), "doc": the document }.
class RecoveryFile {
public:
    // The file for the level at `levelPath` inside `folder`.
    static std::string PathFor(const std::string& folder, const std::string& levelPath);
    static bool Keep(const std::string& file, const std::string& levelPath, const Json& doc);
    static void Drop(const std::string& file);
    // The kept document of that level, when there is one and it differs from `current`.
    static std::optional<Json> Offer(const std::string& file, const std::string& levelPath, const Json& current);
};

} // namespace kast::editor
