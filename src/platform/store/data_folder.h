#pragma once

#include <string>
#include <string_view>

namespace kast {

// The folder that holds the player's files (preferences, analytics log, remote values).
// Chosen once: the folder given with --data-dir, else the system's per-user folder for the
// game, else "./kast-data". Returned without a trailing separator.
std::string DataFolder();

// Uses `path` from now on (the --data-dir option), creating it when missing. Returns false and
// logs an error, keeping the earlier choice, when it is empty or cannot be made a folder.
bool SetDataFolder(std::string_view path);

// Forgets the choice, so the next DataFolder() chooses again (tests).
void ResetDataFolder();

// A file inside the data folder.
std::string DataFilePath(std::string_view fileName);

// The preference store's file: "<data folder>/prefs.sqlite".
std::string PreferenceFilePath();

} // namespace kast
