/*
 * Turns JSON text into a nlohmann value under size limits, and makes short excerpts and depth
 * checks of values already built. Text is walked twice: first by a SAX handler that counts values,
 * entries, string bytes and nesting without building a tree, then by the real parse, reached only
 * when the first walk passed. The work sits in templates, so that the sorted and the ordered JSON
 * types share it.
 */
#include "platform/core/json_text.h"

#include <utility>
#include <vector>

namespace kast {

namespace {

using nlohmann::json;

// Line and column (both from 1) of a byte offset.
std::string Where(std::string_view text, std::size_t offset) {
    std::size_t line = 1;
    std::size_t column = 1;
    for (std::size_t i = 0; i < offset && i < text.size(); ++i) {
        if (text[i] == '\n') {
            ++line;
            column = 1;
        } else {
            ++column;
        }
    }
    return "line " + std::to_string(line) + ", column " + std::to_string(column);
}

// Walks the text once, before anything is built, and stops at the first thing past a limit.
class LimitCheck final : public nlohmann::json_sax<json> {
public:
    // Both arguments are kept by view or reference, so they must outlive the check.
    LimitCheck(std::string_view text, const JsonLimits& limits) : m_text(text), m_limits(limits) {}

    const std::string& error() const { return m_error; }

    bool null() override { return Value(); }
    bool boolean(bool /*val*/) override { return Value(); }
    bool number_integer(number_integer_t /*val*/) override { return Value(); }
    bool number_unsigned(number_unsigned_t /*val*/) override { return Value(); }
    bool number_float(number_float_t /*val*/, const string_t& /*s*/) override { return Value(); }
    bool string(string_t& val) override { return Text(val) && Value(); }
    bool binary(binary_t& /*val*/) override { return Fail("binary values are not JSON text"); }
    // A key is held to the string limit but not counted, since its member is counted once through
    // the value that follows.
    bool key(string_t& val) override { return Text(val); }
    bool start_object(std::size_t /*elements*/) override { return Open(); }
    bool end_object() override { return Close(); }
    bool start_array(std::size_t /*elements*/) override { return Open(); }
    bool end_array() override { return Close(); }

    bool parse_error(std::size_t position, const std::string& lastToken,
                     const nlohmann::detail::exception& ex) override {
        if (!m_error.empty()) {
            return false; // a limit stopped the walk; the library reports that as its own error
        }
        // The position counts the bytes read so far, so one less is the offset of the last of
        // them; zero is kept, as the unsigned subtraction would wrap.
        if (ex.id == 406) { // a number past the range of a double
            m_error = Where(m_text, position == 0 ? 0 : position - 1) + ": the number " + lastToken +
                      " is out of range";
            return false;
        }
        // The library's message says where and why after its "[json.exception...] " prefix.
        std::string message = ex.what();
        if (std::size_t cut = message.find("] "); cut != std::string::npos) {
            message.erase(0, cut + 2);
        }
        m_error = message;
        return false;
    }

private:
    bool Fail(std::string message) {
        m_error = std::move(message);
        return false;
    }
    // Counts a value twice: towards the whole text and towards the innermost open list or object.
    // [1,[2,3]] makes five values, with two entries in each list; the outermost value has no
    // parent to count in.
    bool Value() {
        if (++m_values > m_limits.values) {
            return Fail("the text holds more than " + std::to_string(m_limits.values) + " values");
        }
        if (!m_counts.empty() && ++m_counts.back() > m_limits.listLength) {
            return Fail("a list or object holds more than " + std::to_string(m_limits.listLength) + " entries");
        }
        return true;
    }
    bool Text(const string_t& s) {
        if (s.size() > m_limits.stringBytes) {
            return Fail("a string is longer than " + std::to_string(m_limits.stringBytes) + " bytes");
        }
        return true;
    }
    // The container is counted as an entry of its parent before its own counter goes on the stack.
    // With a depth limit of 2, [[[]]] fails at the third bracket, when two counters are already
    // open.
    bool Open() {
        if (!Value()) {
            return false;
        }
        if (static_cast<int>(m_counts.size()) >= m_limits.depth) {
            return Fail("lists and objects nest deeper than " + std::to_string(m_limits.depth) + " levels");
        }
        m_counts.push_back(0);
        return true;
    }
    bool Close() {
        m_counts.pop_back();
        return true;
    }

    std::string_view m_text;
    const JsonLimits& m_limits;
    std::string m_error;
    std::size_t m_values = 0;
    std::vector<std::size_t> m_counts; // entries of each open list and object
};

// The output is assigned only on success, so a failed call leaves the caller's value as it was.
// The size is compared first, before any byte is walked.
template <class J> bool Parse(std::string_view text, J& out, std::string& error, const JsonLimits& limits) {
    if (text.size() > limits.textBytes) {
        error = "the text is larger than " + std::to_string(limits.textBytes) + " bytes";
        return false;
    }
    LimitCheck check(text, limits);
    if (!json::sax_parse(text, &check) || !check.error().empty()) {
        error = check.error().empty() ? "not valid JSON" : check.error();
        return false;
    }
    // The walk found nothing wrong, so this parse cannot fail; checked all the same.
    J parsed = J::parse(text, nullptr, false);
    if (parsed.is_discarded()) {
        error = "not valid JSON";
        return false;
    }
    out = std::move(parsed);
    return true;
}

// The length limit is soft: it is tested between pieces, so the text can run past it and ExcerptOf
// trims the rest. Containers at depths 0 to 2 are opened and deeper ones shortened, so [[[[1]]]]
// becomes [[[[...]]]].
template <class J> void Excerpt(const J& v, int depth, std::size_t maxChars, std::string& out) {
    constexpr int kShownLevels = 3;
    if (out.size() > maxChars) {
        return;
    }
    if (v.is_array() || v.is_object()) {
        const bool array = v.is_array();
        if (v.empty()) {
            out += array ? "[]" : "{}";
            return;
        }
        if (depth >= kShownLevels) {
            out += array ? "[...]" : "{...}";
            return;
        }
        out += array ? '[' : '{';
        bool first = true;
        for (auto it = v.begin(); it != v.end(); ++it) {
            if (!first) {
                out += ',';
            }
            first = false;
            if (out.size() > maxChars) {
                out += "...";
                break;
            }
            if (!array) {
                // Dumping the key as a JSON string quotes and escapes it. The replace handler
                // matters here and below: by default, dump throws on invalid UTF-8.
                out += J(it.key()).dump(-1, ' ', false, J::error_handler_t::replace);
                out += ':';
            }
            Excerpt(*it, depth + 1, maxChars, out);
        }
        out += array ? ']' : '}';
        return;
    }
    // A long string is cut before it is dumped, so its whole length is never escaped. The cut may
    // split a multi-byte character, which the replace handler then covers.
    if (v.is_string() && v.template get_ref<const std::string&>().size() > maxChars) {
        out += J(v.template get_ref<const std::string&>().substr(0, maxChars))
                   .dump(-1, ' ', false, J::error_handler_t::replace);
        return;
    }
    out += v.dump(-1, ' ', false, J::error_handler_t::replace);
}

template <class J> std::string ExcerptOf(const J& value, std::size_t maxChars) {
    std::string out;
    Excerpt(value, 0, maxChars, out);
    // The three spare characters are the room the dots take: with a limit of 10, a text of 13
    // stays whole, while one of 14 becomes 10 characters plus the dots.
    if (out.size() > maxChars + 3) {
        out.resize(maxChars);
        out += "...";
    }
    return out;
}

// Keeps its own stack instead of recursing, so a deeply nested value cannot exhaust the call
// stack. The outermost container is level 1 and an empty one counts too: [[]] needs a depth of 2,
// while a plain number passes at 0.
template <class J> bool DepthWithin(const J& value, int depth) {
    std::vector<std::pair<const J*, int>> open{{&value, 1}};
    while (!open.empty()) {
        auto [v, level] = open.back();
        open.pop_back();
        if (!v->is_array() && !v->is_object()) {
            continue;
        }
        if (level > depth) {
            return false;
        }
        for (const J& child : *v) {
            if (child.is_array() || child.is_object()) {
                open.emplace_back(&child, level + 1);
            }
        }
    }
    return true;
}

} // namespace

bool ParseJsonText(std::string_view text, nlohmann::json& out, std::string& error, const JsonLimits& limits) {
    return Parse(text, out, error, limits);
}

bool ParseJsonText(std::string_view text, nlohmann::ordered_json& out, std::string& error,
                   const JsonLimits& limits) {
    return Parse(text, out, error, limits);
}

std::string JsonExcerpt(const nlohmann::json& value, std::size_t maxChars) { return ExcerptOf(value, maxChars); }
std::string JsonExcerpt(const nlohmann::ordered_json& value, std::size_t maxChars) {
    return ExcerptOf(value, maxChars);
}

bool JsonDepthWithin(const nlohmann::json& value, int depth) { return DepthWithin(value, depth); }
bool JsonDepthWithin(const nlohmann::ordered_json& value, int depth) { return DepthWithin(value, depth); }

} // namespace kast
