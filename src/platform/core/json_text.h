#pragma once

#include <cstddef>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

namespace kast {

// How much one JSON text from outside the game may hold. The defaults fit every content file and
// save text with room to spare, and stop what would hurt before it is built: nesting deep enough
// to overflow the stack of anything that walks the value, lists long enough to eat the memory,
// strings of megabytes.
struct JsonLimits {
    std::size_t textBytes = 16u << 20;
    int depth = 64;                 // arrays and objects inside one another
    std::size_t listLength = 20000; // elements of one array, members of one object
    std::size_t values = 2000000;   // every value of the text together
    std::size_t stringBytes = 1u << 20;
};

// The one reader of JSON texts from outside (content files, saves, remote values, the tools'
// files). It never throws: false, with `error` saying what and where ("line 3, column 7: ..."),
// for a text that is no JSON, a number out of the range of a double (1e400), or a text past
// the limits; `out` is then left alone.
bool ParseJsonText(std::string_view text, nlohmann::json& out, std::string& error, const JsonLimits& limits = {});
bool ParseJsonText(std::string_view text, nlohmann::ordered_json& out, std::string& error,
                   const JsonLimits& limits = {});

// A value as text for a message: at most about `maxChars` characters, lists and objects cut
// short with "..." past the first levels. Safe on values of any depth, unlike dump().
std::string JsonExcerpt(const nlohmann::json& value, std::size_t maxChars = 80);
std::string JsonExcerpt(const nlohmann::ordered_json& value, std::size_t maxChars = 80);

// True when no array or object inside `value` lies deeper than `depth` (the value itself is at
// depth 1). Walks without recursion, so a value built in memory can be checked before anything
// recursive (a copy, a dump) touches it.
bool JsonDepthWithin(const nlohmann::json& value, int depth);
bool JsonDepthWithin(const nlohmann::ordered_json& value, int depth);

} // namespace kast
