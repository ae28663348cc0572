#pragma once

#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace kast {

// The persistent key-value store behind the player's progress and settings. Values are typed:
// a key holds an int, a float or a string, and reading it as another type gives the default
// (with a warning), never a conversion. Keys are any text, the empty text included.
// Every Set is written through at once; there is nothing to flush. The public operations are
// safe to call from several threads; a backend sees one call at a time.
class PreferenceStore {
public:
    virtual ~PreferenceStore() = default;

    int GetInt(std::string_view key, int defaultValue = 0) const;
    void SetInt(std::string_view key, int value);
    float GetFloat(std::string_view key, float defaultValue = 0.0f) const;
    // A NaN is refused with a warning and leaves the stored value as it was.
    void SetFloat(std::string_view key, float value);
    std::string GetString(std::string_view key, std::string_view defaultValue = "") const;
    void SetString(std::string_view key, std::string_view value);
    bool HasKey(std::string_view key) const;
    void DeleteKey(std::string_view key);
    void DeleteAll();

protected:
    using Value = std::variant<int, float, std::string>;

    // Backend hooks. Read returns nothing for an absent key (or one the backend cannot read,
    // which it reports itself); Write replaces whatever the key held, of any type.
    virtual std::optional<Value> Read(std::string_view key) const = 0;
    virtual void Write(std::string_view key, const Value& value) = 0;
    virtual bool Contains(std::string_view key) const = 0;
    virtual void Erase(std::string_view key) = 0;
    virtual void EraseAll() = 0;

private:
    template <class T> T ReadAs(std::string_view key, T defaultValue) const;

    mutable std::mutex m_mutex;
};

} // namespace kast
