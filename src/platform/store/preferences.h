#pragma once

#include "platform/store/preference_store.h"

#include <memory>
#include <string>
#include <string_view>

namespace kast {

// The preference store the whole game reads and writes, reachable from anywhere:
// Preferences::SetInt("ShowSplash", 1). The app installs the file store at start-up; until
// something is installed (tests, tools) an empty in-memory store serves.
class Preferences {
public:
    // Takes ownership; nullptr drops the current store, and the next use starts an empty
    // in-memory one. References from an earlier Store() are invalid afterwards. Call it at
    // start-up or in a test, while no other thread uses the store.
    static void Use(std::unique_ptr<PreferenceStore> store);
    static PreferenceStore& Store();

    static int GetInt(std::string_view key, int defaultValue = 0) {
        return Store().GetInt(key, defaultValue);
    }
    static void SetInt(std::string_view key, int value) { Store().SetInt(key, value); }
    static float GetFloat(std::string_view key, float defaultValue = 0.0f) {
        return Store().GetFloat(key, defaultValue);
    }
    static void SetFloat(std::string_view key, float value) { Store().SetFloat(key, value); }
    static std::string GetString(std::string_view key, std::string_view defaultValue = "") {
        return Store().GetString(key, defaultValue);
    }
    static void SetString(std::string_view key, std::string_view value) { Store().SetString(key, value); }
    static bool HasKey(std::string_view key) { return Store().HasKey(key); }
    static void DeleteKey(std::string_view key) { Store().DeleteKey(key); }
    static void DeleteAll() { Store().DeleteAll(); }
};

} // namespace kast
