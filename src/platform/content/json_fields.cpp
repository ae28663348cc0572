#include "platform/content/json_fields.h"

#include <cmath>
#include <cstdio>

#include "platform/core/scene_object.h"

namespace kast {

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
    if (errors != nullptr) {
        errors->push_back({file, object, field, message});
    }
}

JsonReader::JsonReader(const Json& node, const ReadContext& ctx, std::string fieldPrefix)
    : m_node(node), m_ctx(ctx), m_prefix(std::move(fieldPrefix)) {}

const Json* JsonReader::Node(const char* key) {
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
    m_visited.insert(key);
    return &*it;
}

std::string JsonReader::Path(const char* key) const {
    if (key == nullptr) {
        return m_prefix;
    }
    return m_prefix.empty() ? std::string(key) : m_prefix + "." + key;
}

std::string JsonReader::FieldName(const char* key) const {
    std::string path = Path(key);
    if (m_ctx.component.empty()) {
        return path;
    }
    return path.empty() ? m_ctx.component : m_ctx.component + "." + path;
}

void JsonReader::Fail(const char* key, const std::string& message) const { m_ctx.Error(FieldName(key), message); }

void JsonReader::Value(const char* key, bool& v) {
    if (const Json* n = Node(key)) {
        if (n->is_boolean()) {
            v = n->get<bool>();
        } else if (n->is_number_integer()) {
            v = n->get<int>() != 0;
        } else {
            Fail(key, "expected true or false, found " + n->dump());
        }
    }
}

void JsonReader::Value(const char* key, int& v) {
    if (const Json* n = Node(key)) {
        if (n->is_number_integer()) {
            v = n->get<int>();
        } else if (n->is_number_float() && std::floor(n->get<double>()) == n->get<double>()) {
            v = static_cast<int>(n->get<double>());
        } else {
            Fail(key, "expected a whole number, found " + n->dump());
        }
    }
}

void JsonReader::Value(const char* key, float& v) {
    if (const Json* n = Node(key)) {
        if (n->is_number()) {
            v = n->get<float>();
        } else {
            Fail(key, "expected a number, found " + n->dump());
        }
    }
}

void JsonReader::Value(const char* key, std::string& v) {
    if (const Json* n = Node(key)) {
        if (n->is_string()) {
            v = n->get<std::string>();
        } else {
            Fail(key, "expected text, found " + n->dump());
        }
    }
}

bool JsonReader::ReadVec2(const Json& n, Vec2& out) {
    if (n.is_array() && n.size() == 2 && n[0].is_number() && n[1].is_number()) {
        out = {n[0].get<float>(), n[1].get<float>()};
        return true;
    }
    if (n.is_object() && n.size() == 2 && n.contains("x") && n.contains("y") && n["x"].is_number() &&
        n["y"].is_number()) {
        out = {n["x"].get<float>(), n["y"].get<float>()};
        return true;
    }
    return false;
}

bool JsonReader::ReadColor(const Json& n, Color& out) {
    if (n.is_string()) {
        return Color::FromHex(n.get_ref<const std::string&>().c_str(), out);
    }
    if (n.is_array() && (n.size() == 3 || n.size() == 4)) {
        float c[4] = {1, 1, 1, 1};
        for (size_t i = 0; i < n.size(); ++i) {
            if (!n[i].is_number()) {
                return false;
            }
            c[i] = n[i].get<float>();
        }
        out = {c[0], c[1], c[2], c[3]};
        return true;
    }
    return false;
}

void JsonReader::Value(const char* key, Vec2& v) {
    if (const Json* n = Node(key); n != nullptr && !ReadVec2(*n, v)) {
        Fail(key, "expected [x, y], found " + n->dump());
    }
}

void JsonReader::Value(const char* key, Color& v) {
    if (const Json* n = Node(key); n != nullptr && !ReadColor(*n, v)) {
        Fail(key, "expected \"#RRGGBB\", \"#RRGGBBAA\" or [r, g, b, a], found " + n->dump());
    }
}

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
    } else if (n->is_number_integer()) {
        int i = n->get<int>();
        if (i >= 0 && i < static_cast<int>(names.size())) {
            v = i;
            return;
        }
    }
    std::string allowed;
    for (const char* name : names) {
        allowed += (allowed.empty() ? "" : ", ") + std::string(name);
    }
    Fail(key, "expected one of " + allowed + ", found " + n->dump());
}

void JsonReader::Reference(const char* key, RefBase& ref, const RefKind& kind) {
    const Json* n = Node(key);
    if (n == nullptr) {
        return;
    }
    if (n->is_null() || (n->is_string() && n->get_ref<const std::string&>().empty())) {
        ref.Reset();
        return;
    }
    if (!n->is_string()) {
        Fail(key, "expected the id of an object, found " + n->dump());
        return;
    }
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
        Fail(key, "expected a list, found " + n->dump());
        return;
    }
    list.Resize(n->size());
    for (size_t i = 0; i < n->size(); ++i) {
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
        Fail(key, "expected a record {...}, found " + n->dump());
        return;
    }
    JsonReader sub(*n, m_ctx, Path(key));
    record.Visit(sub);
    sub.CheckUnknown({});
}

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
    if (key == nullptr) {
        m_out = std::move(value);
    } else {
        m_out[key] = std::move(value);
    }
}

void JsonWriter::Value(const char* key, Color& v) { Put(key, Json::array({v.r, v.g, v.b, v.a})); }

void JsonWriter::Enum(const char* key, int& v, std::span<const char* const> names) {
    if (v >= 0 && v < static_cast<int>(names.size())) {
        Put(key, names[static_cast<size_t>(v)]);
    } else {
        Put(key, v);
    }
}

void JsonWriter::Reference(const char* key, RefBase& ref, const RefKind& /*kind*/) {
    Object* target = ref.Raw();
    Put(key, target == nullptr ? Json(nullptr) : m_idOf(target));
}

void JsonWriter::List(const char* key, ListAccess& list) {
    Json arr = Json::array();
    for (size_t i = 0; i < list.Size(); ++i) {
        Json element;
        JsonWriter w(element, m_idOf);
        list.VisitElement(w, i);
        arr.push_back(std::move(element));
    }
    Put(key, std::move(arr));
}

void JsonWriter::Struct(const char* key, StructAccess& record) {
    Json obj = Json::object();
    JsonWriter w(obj, m_idOf);
    record.Visit(w);
    Put(key, std::move(obj));
}

} // namespace kast
