/*
 * Holds the process-wide store behind one function-local static, which is built on first use and
 * so does not depend on the initialization order of other files.
 */
#include "platform/store/preferences.h"

#include "platform/store/memory_preference_store.h"

namespace kast {

namespace {
std::unique_ptr<PreferenceStore>& Current() {
    static std::unique_ptr<PreferenceStore> store;
    return store;
}
} // namespace

void Preferences::Use(std::unique_ptr<PreferenceStore> store) {
    Current() = std::move(store);
}

PreferenceStore& Preferences::Store() {
    std::unique_ptr<PreferenceStore>& store = Current();
    if (!store) {
        store = std::make_unique<MemoryPreferenceStore>();
    }
    return *store;
}

} // namespace kast
