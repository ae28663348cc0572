#pragma once

#include "platform/store/preference_store.h"

#include <functional>
#include <map>

namespace kast {

// A preference store that lives only as long as the object: tests, and the fallback when the
// preference file cannot be used.
class MemoryPreferenceStore : public PreferenceStore {
protected:
    std::optional<Value> Read(std::string_view key) const override;
    void Write(std::string_view key, const Value& value) override;
    bool Contains(std::string_view key) const override;
    void Erase(std::string_view key) override;
    void EraseAll() override;

private:
    std::map<std::string, Value, std::less<>> m_values;
};

} // namespace kast
