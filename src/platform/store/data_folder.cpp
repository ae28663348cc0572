#include "platform/store/data_folder.h"

#include "platform/core/log.h"

#include <SDL.h>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <system_error>

namespace kast {

namespace {
namespace fs = std::filesystem;

constexpr const char* kFallbackFolder = "./kast-data";

std::mutex g_mutex;
std::string g_folder; // empty until chosen

std::string WithoutTrailingSeparator(std::string path) {
    while (path.size() > 1 && (path.back() == '/' || path.back() == '\\')) {
        path.pop_back();
    }
    return path;
}

// Makes sure `path` is a folder; logs why not.
bool EnsureFolder(const std::string& path) {
    std::error_code ec;
    fs::create_directories(path, ec);
    if (fs::is_directory(path, ec)) {
        return true;
    }
    log::Error("data folder ", path, " cannot be created", ec ? ": " + ec.message() : std::string());
    return false;
}

// The base directory rules say an empty or relative XDG_DATA_HOME is to be ignored; SDL takes it
// as it stands and would put the store at "/quvo/kast" or below the working folder. In that case
// the folder is chosen here as SDL would without the variable: ~/.local/share/quvo/kast.
std::string FolderWithoutXdgDataHome() {
#if defined(__linux__) && !defined(__ANDROID__)
    const char* xdg = std::getenv("XDG_DATA_HOME");
    if (xdg == nullptr || xdg[0] == '/') {
        return {};
    }
    log::Warning("XDG_DATA_HOME \"", xdg, "\" is no absolute path; ignored");
    const char* home = std::getenv("HOME");
    if (home != nullptr && home[0] == '/') {
        const std::string folder = WithoutTrailingSeparator(std::string(home) + "/.local/share/quvo/kast");
        if (EnsureFolder(folder)) {
            return folder;
        }
    }
    log::Warning("no user data folder under HOME; using ", kFallbackFolder);
    EnsureFolder(kFallbackFolder);
    return kFallbackFolder;
#else
    return {};
#endif
}

std::string ChooseDefault() {
    if (std::string folder = FolderWithoutXdgDataHome(); !folder.empty()) {
        return folder;
    }
    if (char* pref = SDL_GetPrefPath("quvo", "kast")) {
        std::string folder = WithoutTrailingSeparator(pref);
        SDL_free(pref);
        return folder;
    }
    log::Warning("the system gives no user data folder (", SDL_GetError(), "); using ", kFallbackFolder);
    EnsureFolder(kFallbackFolder);
    return kFallbackFolder;
}
} // namespace

std::string DataFolder() {
    std::lock_guard lock(g_mutex);
    if (g_folder.empty()) {
        g_folder = ChooseDefault();
    }
    return g_folder;
}

bool SetDataFolder(std::string_view path) {
    if (path.empty() || path.find('\0') != std::string_view::npos) {
        log::Error("data folder \"", path, "\" is not a usable path; keeping the default");
        return false;
    }
    const std::string folder = WithoutTrailingSeparator(fs::path(path).lexically_normal().string());
    if (!EnsureFolder(folder)) {
        return false;
    }
    std::lock_guard lock(g_mutex);
    g_folder = folder;
    return true;
}

void ResetDataFolder() {
    std::lock_guard lock(g_mutex);
    g_folder.clear();
}

std::string DataFilePath(std::string_view fileName) {
    return DataFolder() + "/" + std::string(fileName);
}

std::string PreferenceFilePath() {
    return DataFilePath("prefs.sqlite");
}

} // namespace kast
