#pragma once

#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace kast {

class PreferenceBatch;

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
    // Writes every value of the batch as one commit: after a kill or a failed write, either all
    // of its keys hold their new values or all hold their old ones. False (logged) when the
    // batch could not be written; the store is then as it was before.
    bool Commit(const PreferenceBatch& batch);

    using Value = std::variant<int, float, std::string>;
    using Entry = std::pair<std::string, Value>;

protected:

    // Backend hooks. Read returns nothing for an absent key (or one the backend cannot read,
    // which it reports itself); Write replaces whatever the key held, of any type.
    virtual std::optional<Value> Read(std::string_view key) const = 0;
    virtual void Write(std::string_view key, const Value& value) = 0;
    virtual bool Contains(std::string_view key) const = 0;
    virtual void Erase(std::string_view key) = 0;
    virtual void EraseAll() = 0;
    // Writes all entries or none. The default suits a backend whose writes cannot fail halfway
    // (the store's lock keeps readers out meanwhile).
    virtual bool WriteAll(const std::vector<Entry>& entries);

private:
    template <class T> T ReadAs(std::string_view key, T defaultValue) const;

    mutable std::mutex m_mutex;
};

// Values gathered to be written together by PreferenceStore::Commit; a key set twice keeps the
// later value.
class PreferenceBatch {
public:
    void SetInt(std::string_view key, int value);
    // A NaN is refused with a warning and left out of the batch.
    void SetFloat(std::string_view key, float value);
    void SetString(std::string_view key, std::string_view value);
    bool Empty() const { return m_entries.empty(); }
    const std::vector<PreferenceStore::Entry>& Entries() const { return m_entries; }

private:
    void Put(std::string_view key, PreferenceStore::Value value);

    std::vector<PreferenceStore::Entry> m_entries;
};

} // namespace kast
