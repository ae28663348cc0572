#include "platform/store/data_folder.h"

#include "platform/core/log.h"

#include <SDL.h>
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

std::string ChooseDefault() {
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
