/*
 * Puts locking and type checks in front of the storage hooks that a backend supplies. Each public
 * read or write takes the mutex and then calls a hook, so a hook must not call back into the
 * public methods: the mutex is not recursive. Batches are filled without the lock and handed over
 * whole by Commit, which holds it for the entire write.
 */
#include "platform/store/preference_store.h"

#include "platform/core/log.h"

#include <cmath>

namespace kast {

namespace {
// The index is the position in the Value variant, so the cases must follow its order: int, float,
// string.
const char* TypeName(std::size_t index) {
    switch (index) {
    case 0:
        return "an int";
    case 1:
        return "a float";
    default:
        return "a string";
    }
}
} // namespace

// Absent key and wrong type both end in the default, but only the wrong type is logged. A stored
// int 3 read as float gives the default, not 3.0.
template <class T> T PreferenceStore::ReadAs(std::string_view key, T defaultValue) const {
    std::lock_guard lock(m_mutex);
    const std::optional<Value> stored = Read(key);
    if (!stored) {
        return defaultValue;
    }
    if (const T* value = std::get_if<T>(&*stored)) {
        return *value;
    }
    // An empty Value of the requested type is built just to learn its index for the message.
    const std::size_t wanted = Value(std::in_place_type<T>).index();
    log::Warning("preference \"", key, "\" holds ", TypeName(stored->index()), ", not ", TypeName(wanted),
                 "; using the default");
    return defaultValue;
}

int PreferenceStore::GetInt(std::string_view key, int defaultValue) const {
    return ReadAs<int>(key, defaultValue);
}

float PreferenceStore::GetFloat(std::string_view key, float defaultValue) const {
    return ReadAs<float>(key, defaultValue);
}

std::string PreferenceStore::GetString(std::string_view key, std::string_view defaultValue) const {
    return ReadAs<std::string>(key, std::string(defaultValue));
}

void PreferenceStore::SetInt(std::string_view key, int value) {
    std::lock_guard lock(m_mutex);
    Write(key, Value(value));
}

void PreferenceStore::SetFloat(std::string_view key, float value) {
    // The check comes before the lock, since a refused value never reaches the backend.
    if (std::isnan(value)) {
        log::Warning("preference \"", key, "\": not a number, not saved");
        return;
    }
    std::lock_guard lock(m_mutex);
    Write(key, Value(value));
}

void PreferenceStore::SetString(std::string_view key, std::string_view value) {
    std::lock_guard lock(m_mutex);
    Write(key, Value(std::string(value)));
}

bool PreferenceStore::HasKey(std::string_view key) const {
    std::lock_guard lock(m_mutex);
    return Contains(key);
}

void PreferenceStore::DeleteKey(std::string_view key) {
    std::lock_guard lock(m_mutex);
    Erase(key);
}

void PreferenceStore::DeleteAll() {
    std::lock_guard lock(m_mutex);
    EraseAll();
}

bool PreferenceStore::Commit(const PreferenceBatch& batch) {
    // An empty batch succeeds without touching the backend, even one that could not write.
    if (batch.Empty()) {
        return true;
    }
    std::lock_guard lock(m_mutex);
    return WriteAll(batch.Entries());
}

bool PreferenceStore::WriteAll(const std::vector<Entry>& entries) {
    for (const Entry& entry : entries) {
        Write(entry.first, entry.second);
    }
    // Write returns nothing, so this default has no failure to report; a backend whose writes can
    // fail must override it.
    return true;
}

// Keeps one entry per key by linear search: a=1, b=2, a=3 leaves a=3, b=2, with the key in its
// first position.
void PreferenceBatch::Put(std::string_view key, PreferenceStore::Value value) {
    for (PreferenceStore::Entry& entry : m_entries) {
        if (entry.first == key) {
            entry.second = std::move(value);
            return;
        }
    }
    m_entries.emplace_back(std::string(key), std::move(value));
}

void PreferenceBatch::SetInt(std::string_view key, int value) {
    Put(key, PreferenceStore::Value(value));
}

void PreferenceBatch::SetFloat(std::string_view key, float value) {
    if (std::isnan(value)) {
        log::Warning("preference \"", key, "\": not a number, left out of the batch");
        return;
    }
    Put(key, PreferenceStore::Value(value));
}

void PreferenceBatch::SetString(std::string_view key, std::string_view value) {
    Put(key, PreferenceStore::Value(std::string(value)));
}

} // namespace kast
