/*
 * Implements the storage hooks over an ordered map that keeps each value with its type.
 */
#include "platform/store/memory_preference_store.h"

namespace kast {

std::optional<PreferenceStore::Value> MemoryPreferenceStore::Read(std::string_view key) const {
    // The map's std::less<> comparator allows lookup by string_view, so no temporary string is
    // built; only inserting a new key copies its text.
    const auto found = m_values.find(key);
    if (found == m_values.end()) {
        return std::nullopt;
    }
    return found->second;
}

void MemoryPreferenceStore::Write(std::string_view key, const Value& value) {
    const auto found = m_values.find(key);
    if (found == m_values.end()) {
        m_values.emplace(std::string(key), value);
    } else {
        // Assigning the whole variant also replaces the type, so an int key can become a string.
        found->second = value;
    }
}

bool MemoryPreferenceStore::Contains(std::string_view key) const {
    return m_values.find(key) != m_values.end();
}

void MemoryPreferenceStore::Erase(std::string_view key) {
    const auto found = m_values.find(key);
    if (found != m_values.end()) {
        m_values.erase(found);
    }
}

void MemoryPreferenceStore::EraseAll() {
    m_values.clear();
}

} // namespace kast
