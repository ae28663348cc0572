#include "platform/store/preference_store.h"

#include "platform/core/log.h"

#include <cmath>

namespace kast {

namespace {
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

template <class T> T PreferenceStore::ReadAs(std::string_view key, T defaultValue) const {
    std::lock_guard lock(m_mutex);
    const std::optional<Value> stored = Read(key);
    if (!stored) {
        return defaultValue;
    }
    if (const T* value = std::get_if<T>(&*stored)) {
        return *value;
    }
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

} // namespace kast
