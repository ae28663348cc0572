/*
 * Turns the hub's record lists into JSON text and merges such text back into lists that already
 * have their final length. Both directions run through each record's Visit, which calls a writer
 * or a reader once per member, so the member names are stated in one place. Problems in single
 * elements become notes and the merge goes on, while a text that is no JSON array is refused
 * before the list is touched.
 */
#include "metagame/save_format.h"

#include <climits>
#include <nlohmann/json.hpp>

namespace kast::save_format {

namespace {

using Json = nlohmann::ordered_json;

// Visit picks the overload by member type, so a record with a member of another kind needs a new
// overload here and in MemberReader.
struct MemberWriter {
    Json& object;
    void operator()(const char* name, bool value) { object[name] = value; }
    void operator()(const char* name, int value) { object[name] = value; }
};

// Takes the members an element has and leaves the others at their defaults.
struct MemberReader {
    const Json& object;
    size_t index;
    std::vector<std::string>& notes;

    // Null means the member is absent, which keeps the default without a note; a member of the
    // wrong kind gets one.
    const Json* Find(const char* name) const {
        auto it = object.find(name);
        return it == object.end() ? nullptr : &*it;
    }
    void Note(const char* name, const Json& found) {
        notes.push_back("element " + std::to_string(index) + ": \"" + name + "\" holds " + found.dump() +
                        ", kept the default");
    }
    void operator()(const char* name, bool& value) {
        if (const Json* m = Find(name)) {
            if (m->is_boolean()) {
                value = m->get<bool>();
            } else {
                Note(name, *m);
            }
        }
    }
    void operator()(const char* name, int& value) {
        if (const Json* m = Find(name)) {
            // The range is tested in long long before narrowing to int, so 3000000000 is noted and
            // not wrapped. A number written with a fraction, such as 2.0, is not an integer here
            // and is noted too.
            if (m->is_number_integer() && m->get<long long>() >= INT_MIN && m->get<long long>() <= INT_MAX) {
                value = static_cast<int>(m->get<long long>());
            } else {
                Note(name, *m);
            }
        }
    }
};

template <class R> std::string WriteList(const std::vector<R>& list) {
    Json array = Json::array();
    // The record is copied because Visit is not const and the list is.
    for (R record : list) {
        Json object = Json::object();
        MemberWriter writer{object};
        record.Visit(writer);
        array.push_back(std::move(object));
    }
    return array.dump();
}

template <class R> MergeResult MergeList(std::string_view text, std::vector<R>& list) {
    MergeResult result;
    if (text.empty()) {
        return result;
    }
    // The last argument turns exceptions off: a syntax error comes back as a discarded value,
    // tested next.
    Json parsed = Json::parse(text.begin(), text.end(), nullptr, false);
    if (parsed.is_discarded()) {
        result.readable = false;
        result.problem = "it is not valid JSON";
        return result;
    }
    if (!parsed.is_array()) {
        result.readable = false;
        result.problem = "it is not a JSON array";
        return result;
    }
    for (size_t i = 0; i < parsed.size() && i < list.size(); ++i) {
        const Json& element = parsed[i];
        if (element.is_null()) {
            continue;
        }
        if (!element.is_object()) {
            result.notes.push_back("element " + std::to_string(i) + " is " + element.dump() +
                                   ", not an object; kept the default record");
            continue;
        }
        // A fresh record replaces the whole list entry. For an achievement, {"currentLevel":2}
        // gives level 2, number 0 and pass false.
        R record; // members the element lacks take the record's defaults
        MemberReader reader{element, i, result.notes};
        record.Visit(reader);
        list[i] = record;
    }
    return result;
}

} // namespace

std::string Write(const std::vector<SaveHero>& list) {
    return WriteList(list);
}
std::string Write(const std::vector<SaveDataAchievement>& list) {
    return WriteList(list);
}
std::string Write(const std::vector<SaveCastle>& list) {
    return WriteList(list);
}

MergeResult Merge(std::string_view text, std::vector<SaveHero>& list) {
    return MergeList(text, list);
}
MergeResult Merge(std::string_view text, std::vector<SaveDataAchievement>& list) {
    return MergeList(text, list);
}
MergeResult Merge(std::string_view text, std::vector<SaveCastle>& list) {
    return MergeList(text, list);
}

} // namespace kast::save_format
