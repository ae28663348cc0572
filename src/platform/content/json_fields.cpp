/*
 * Moves fields between objects and JSON through matching reader and writer calls. JsonReader finds
 * a key, checks the kind and limits of its value and records an error for what it refuses, so one
 * bad field does not stop the rest. Lists and records are read by child readers that carry a
 * growing path, which both names the field in errors and selects its limits. References are only
 * queued while reading, to be resolved later. JsonWriter builds the JSON in the same shapes the
 * reader takes.
 */
#include "platform/content/json_fields.h"

#include <cmath>
#include <cstdio>
#include <iomanip>
#include <sstream>

#include "platform/content/content_limits.h"
#include "platform/core/json_text.h"
#include "platform/core/scene_object.h"

namespace kast {

// Empty parts are left out, so an error about a whole file reads "prefabs/pin.json: no such
// content file".
std::string ContentError::ToString() const {
    std::string s = file.empty() ? "<content>" : file;
    if (!object.empty()) {
        s += ": object '" + object + "'";
    }
    if (!field.empty()) {
        s += ": field '" + field + "'";
    }
    return s + ": " + message;
}

void ReadContext::Error(const std::string& field, const std::string& message) const {
    // Without a list the error is dropped, though the value is still refused.
    if (errors != nullptr) {
        errors->push_back({file, object, field, message});
    }
}

JsonReader::JsonReader(const Json& node, const ReadContext& ctx, std::string fieldPrefix)
    : m_node(node), m_ctx(ctx), m_prefix(std::move(fieldPrefix)) {}

const Json* JsonReader::Node(const char* key) {
    // A null key stands for the node itself, which is how a list element that is a plain value
    // gets read.
    if (key == nullptr) {
        return &m_node;
    }
    if (!m_node.is_object()) {
        return nullptr;
    }
    auto it = m_node.find(key);
    if (it == m_node.end()) {
        return nullptr;
    }
    // Noted before the value is checked, so a value of the wrong kind is not reported as an
    // unknown field as well.
    m_visited.insert(key);
    return &*it;
}

std::string JsonReader::Path(const char* key) const {
    if (key == nullptr) {
        return m_prefix;
    }
    // The prefix "shapes[2]" and the key "radius" give "shapes[2].radius".
    return m_prefix.empty() ? std::string(key) : m_prefix + "." + key;
}

// Puts the component in front, as in "ShapeRenderer.shapes[2].radius". ContentLimits looks rules
// up by this name, so its form has to agree with the tables there.
std::string JsonReader::FieldName(const char* key) const {
    std::string path = Path(key);
    if (m_ctx.component.empty()) {
        return path;
    }
    return path.empty() ? m_ctx.component : m_ctx.component + "." + path;
}

void JsonReader::Fail(const char* key, const std::string& message) const { m_ctx.Error(FieldName(key), message); }

namespace {

// A JSON number as a double, whatever kind the parser made of it; false for anything else.
bool NumberOf(const Json& n, double& out) {
    // Asked first because an unsigned number also counts as an integer, and one past the int64_t
    // range would come out wrong in the next branch.
    if (n.is_number_unsigned()) {
        out = static_cast<double>(n.get<uint64_t>());
    } else if (n.is_number_integer()) {
        out = static_cast<double>(n.get<int64_t>());
    } else if (n.is_number_float()) {
        out = n.get<double>();
    } else {
        return false;
    }
    return std::isfinite(out);
}

bool InRange(double v, ContentLimits::Range r) { return v >= r.min && v <= r.max; }

std::string RangeText(ContentLimits::Range r) {
    std::ostringstream out;
    // At the default six digits a limit of 1000000 would print as 1e+06.
    out << std::setprecision(10) << r.min << ".." << r.max;
    return out.str();
}

} // namespace

void JsonReader::Value(const char* key, bool& v) {
    if (const Json* n = Node(key)) {
        double d = 0.0;
        if (n->is_boolean()) {
            // Whole numbers pass too, 0 as false and others as true; 1.0 is refused because the
            // parser makes it a float.
            v = n->get<bool>();
        } else if (n->is_number_integer() && NumberOf(*n, d)) {
            v = d != 0.0;
        } else {
            Fail(key, "expected true or false, found " + JsonExcerpt(*n));
        }
    }
}

// Judges wholeness by value, so 3.0 suits an int field and 3.5 does not. The output may be written
// even on failure, so callers use it only when true comes back.
bool JsonReader::Number(const char* key, const Json& n, double& out, bool whole) {
    if (!NumberOf(n, out) || (whole && std::floor(out) != out)) {
        Fail(key, std::string(whole ? "expected a whole number" : "expected a number") + ", found " +
                      JsonExcerpt(n));
        return false;
    }
    const ContentLimits::Range range = ContentLimits::NumberRange(FieldName(key));
    if (!InRange(out, range)) {
        Fail(key, JsonExcerpt(n) + " is out of range (" + RangeText(range) + ")");
        return false;
    }
    return true;
}

void JsonReader::Value(const char* key, int& v) {
    double d = 0.0;
    if (const Json* n = Node(key); n != nullptr && Number(key, *n, d, true)) {
        // The cast cannot overflow, as no range in ContentLimits goes past a million either way.
        v = static_cast<int>(d);
    }
}

void JsonReader::Value(const char* key, float& v) {
    double d = 0.0;
    if (const Json* n = Node(key); n != nullptr && Number(key, *n, d, false)) {
        v = static_cast<float>(d);
    }
}

void JsonReader::Value(const char* key, std::string& v) {
    if (const Json* n = Node(key)) {
        if (n->is_string()) {
            v = n->get<std::string>();
        } else {
            Fail(key, "expected text, found " + JsonExcerpt(*n));
        }
    }
}

bool JsonReader::ReadVec2(const Json& n, Vec2& out) {
    const bool pair = n.is_array() && n.size() == 2;
    // The size check refuses extra keys such as "z". Both keys must be known to exist before the
    // lookups below, because indexing a constant object by a missing key is not allowed.
    const bool xy = n.is_object() && n.size() == 2 && n.contains("x") && n.contains("y");
    double x = 0.0;
    double y = 0.0;
    if (!(pair && NumberOf(n[0], x) && NumberOf(n[1], y)) && !(xy && NumberOf(n["x"], x) && NumberOf(n["y"], y))) {
        return false;
    }
    // Only the general limit is applied here, as the field's name is not known; the caller checks
    // the tighter range.
    if (std::fabs(x) > ContentLimits::kNumber || std::fabs(y) > ContentLimits::kNumber) {
        return false;
    }
    out = {static_cast<float>(x), static_cast<float>(y)};
    return true;
}

bool JsonReader::ReadColor(const Json& n, Color& out) {
    if (n.is_string()) {
        return Color::FromHex(n.get_ref<const std::string&>().c_str(), out);
    }
    if (n.is_array() && (n.size() == 3 || n.size() == 4)) {
        // Alpha starts at 1, so [1, 0.5, 0] becomes an opaque colour.
        float c[4] = {1, 1, 1, 1};
        for (size_t i = 0; i < n.size(); ++i) {
            double d = 0.0;
            if (!NumberOf(n[i], d) || std::fabs(d) > ContentLimits::kNumber) {
                return false;
            }
            c[i] = static_cast<float>(d);
        }
        out = {c[0], c[1], c[2], c[3]};
        return true;
    }
    return false;
}

void JsonReader::Value(const char* key, Vec2& v) {
    const Json* n = Node(key);
    if (n == nullptr) {
        return;
    }
    // Read into a local so that a refusal leaves the field whole: for "BoxCollider2D.size", [2,
    // 5000] fails on its second number and the 2 is not kept either.
    Vec2 read;
    if (!ReadVec2(*n, read)) {
        Fail(key, "expected [x, y] of numbers within " + RangeText({-ContentLimits::kNumber, ContentLimits::kNumber}) +
                      ", found " + JsonExcerpt(*n));
        return;
    }
    const ContentLimits::Range range = ContentLimits::NumberRange(FieldName(key));
    if (!InRange(read.x, range) || !InRange(read.y, range)) {
        Fail(key, JsonExcerpt(*n) + " is out of range (" + RangeText(range) + " each)");
        return;
    }
    v = read;
}

void JsonReader::Value(const char* key, Color& v) {
    if (const Json* n = Node(key); n != nullptr && !ReadColor(*n, v)) {
        Fail(key, "expected \"#RRGGBB\", \"#RRGGBBAA\" or [r, g, b, a], found " + JsonExcerpt(*n));
    }
}

// A value is the position of its name in the list, so reordering names changes what stored numbers
// mean. Text has to match exactly, including case.
void JsonReader::Enum(const char* key, int& v, std::span<const char* const> names) {
    const Json* n = Node(key);
    if (n == nullptr) {
        return;
    }
    if (n->is_string()) {
        const auto& s = n->get_ref<const std::string&>();
        for (size_t i = 0; i < names.size(); ++i) {
            if (s == names[i]) {
                v = static_cast<int>(i);
                return;
            }
        }
    } else if (double d = 0.0; n->is_number_integer() && NumberOf(*n, d)) {
        // Compared as doubles before the cast, so a huge number cannot wrap round into a valid
        // position.
        if (d >= 0.0 && d < static_cast<double>(names.size())) {
            v = static_cast<int>(d);
            return;
        }
    }
    std::string allowed;
    for (const char* name : names) {
        allowed += (allowed.empty() ? "" : ", ") + std::string(name);
    }
    Fail(key, "expected one of " + allowed + ", found " + JsonExcerpt(*n));
}

void JsonReader::Reference(const char* key, RefBase& ref, const RefKind& kind) {
    const Json* n = Node(key);
    if (n == nullptr) {
        return;
    }
    // Null and empty text both clear the reference, whereas a missing key leaves it as it was.
    if (n->is_null() || (n->is_string() && n->get_ref<const std::string&>().empty())) {
        ref.Reset();
        return;
    }
    if (!n->is_string()) {
        Fail(key, "expected the id of an object, found " + JsonExcerpt(*n));
        return;
    }
    // The target may not be built yet, so the id is queued with its scope and place for error
    // messages. The queue keeps the addresses of the reference and its kind, so both must stay put
    // until it is worked through.
    if (m_ctx.refs != nullptr) {
        ContentError where{m_ctx.file, m_ctx.object, FieldName(key), {}};
        m_ctx.refs->push_back({&ref, &kind, n->get<std::string>(), m_ctx.scope, std::move(where)});
    }
}

void JsonReader::List(const char* key, ListAccess& list) {
    const Json* n = Node(key);
    if (n == nullptr) {
        return;
    }
    if (!n->is_array()) {
        Fail(key, "expected a list, found " + JsonExcerpt(*n));
        return;
    }
    // Checked before Resize, so the file cannot ask for more elements than the limit.
    if (const size_t most = ContentLimits::ListLength(FieldName(key)); n->size() > most) {
        Fail(key, "a list of " + std::to_string(n->size()) + " elements; at most " + std::to_string(most));
        return;
    }
    // Sized once before any element is visited: growing the list later could move elements whose
    // references are already queued by address.
    list.Resize(n->size());
    for (size_t i = 0; i < n->size(); ++i) {
        // Uses Path and not FieldName, because the element's reader adds the component itself;
        // otherwise it would appear twice in errors.
        JsonReader element((*n)[i], m_ctx, Path(key) + "[" + std::to_string(i) + "]");
        list.VisitElement(element, i);
    }
}

void JsonReader::Struct(const char* key, StructAccess& record) {
    const Json* n = Node(key);
    if (n == nullptr) {
        return;
    }
    if (!n->is_object()) {
        Fail(key, "expected a record {...}, found " + JsonExcerpt(*n));
        return;
    }
    // The record gets its own set of visited keys, so the check below covers its keys alone and
    // not those of the enclosing object.
    JsonReader sub(*n, m_ctx, Path(key));
    record.Visit(sub);
    sub.CheckUnknown({});
}

// The reserved names are keys the caller deals with itself, which would otherwise be reported
// because this reader was never asked for them.
void JsonReader::CheckUnknown(const std::set<std::string>& reserved) {
    if (!m_node.is_object()) {
        return;
    }
    for (auto it = m_node.begin(); it != m_node.end(); ++it) {
        if (m_visited.count(it.key()) == 0 && reserved.count(it.key()) == 0) {
            Fail(it.key().c_str(), "no such field");
        }
    }
}

void JsonWriter::Put(const char* key, Json value) {
    // Mirrors JsonReader::Node: a null key makes the value the whole output, as for a list of
    // plain numbers.
    if (key == nullptr) {
        m_out = std::move(value);
    } else {
        m_out[key] = std::move(value);
    }
}

void JsonWriter::Value(const char* key, Color& v) { Put(key, Json::array({v.r, v.g, v.b, v.a})); }

void JsonWriter::Enum(const char* key, int& v, std::span<const char* const> names) {
    // A value outside the names is written as its number, since using it as an index would read
    // past the list.
    if (v >= 0 && v < static_cast<int>(names.size())) {
        Put(key, names[static_cast<size_t>(v)]);
    } else {
        Put(key, v);
    }
}

void JsonWriter::Reference(const char* key, RefBase& ref, const RefKind& /*kind*/) {
    Object* target = ref.Raw();
    // The id comes from the function the writer was given. Null is written for no target, and the
    // reader turns that back into a cleared reference.
    Put(key, target == nullptr ? Json(nullptr) : m_idOf(target));
}

void JsonWriter::List(const char* key, ListAccess& list) {
    Json arr = Json::array();
    for (size_t i = 0; i < list.Size(); ++i) {
        // Starts as null and becomes a plain value or an object according to whether the visit
        // writes with a null key or a named one.
        Json element;
        JsonWriter w(element, m_idOf);
        list.VisitElement(w, i);
        arr.push_back(std::move(element));
    }
    Put(key, std::move(arr));
}

void JsonWriter::Struct(const char* key, StructAccess& record) {
    // Starts as an object so that a record without fields is written as {} and not null, which
    // JsonReader::Struct would refuse.
    Json obj = Json::object();
    JsonWriter w(obj, m_idOf);
    record.Visit(w);
    Put(key, std::move(obj));
}

} // namespace kast
