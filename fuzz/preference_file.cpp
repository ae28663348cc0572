// A damaged preference file: any bytes as the store's file. Opening it never crashes; the store
// either reads it, or moves it aside and starts empty, and in both cases takes and keeps values.
#include "fuzz/fuzz_support.h"

#include "platform/store/sqlite_preference_store.h"

#include <filesystem>
#include <fstream>
#include <unistd.h>

using namespace kast;

namespace {
std::filesystem::path g_folder;
}

extern "C" int LLVMFuzzerInitialize(int* /*argc*/, char*** /*argv*/) {
    fuzz::QuietHeadless();
    g_folder = std::filesystem::temp_directory_path() / ("kast-fuzz-prefs-" + std::to_string(getpid()));
    std::filesystem::create_directories(g_folder);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(g_folder, ec)) {
        std::filesystem::remove_all(entry.path(), ec);
    }
    const std::string path = (g_folder / "prefs.sqlite").string();
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    {
        SqlitePreferenceStore store(path);
        (void)store.GetInt("quvo.brinel.kast.level");
        (void)store.GetString("savehero");
        (void)store.GetFloat("valueSpin");
        store.SetInt("totalcoin", 1234);
        fuzz::Check(store.GetInt("totalcoin") == 1234, "a value set was not kept");
    }
    if (SqlitePreferenceStore again(path); again.IsPersistent()) {
        fuzz::Check(again.GetInt("totalcoin") == 1234, "a value set was lost on reopening");
    }
    return 0;
}
