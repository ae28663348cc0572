#pragma once

#include <functional>
#include <nlohmann/json.hpp>
#include <set>
#include <string>

#include "platform/content/content_error.h"
#include "platform/core/fields.h"

namespace kast {

using Json = nlohmann::ordered_json;

// A reference read from content, resolved once every object of the template exists.
struct PendingRef {
    RefBase* ref;
    const RefKind* kind;
    std::string target; // the id as written
    std::string scope;  // id prefix of the template the field sits in ("pin1/" inside a prefab)
    ContentError where;
};

// Shared by the readers of one template: where errors go and which references wait.
struct ReadContext {
    std::string file;
    std::string object;
    std::string component;
    std::string scope;
    ContentErrors* errors = nullptr;
    std::vector<PendingRef>* refs = nullptr;

    void Error(const std::string& field, const std::string& message) const;
};

// Sets configured fields from a JSON object. Keys absent from the JSON keep their defaults; keys
// the component does not know are errors (a typo in a level would otherwise be silently lost).
class JsonReader final : public Fields {
public:
    JsonReader(const Json& node, const ReadContext& ctx, std::string fieldPrefix = {});

    void Value(const char* key, bool& v) override;
    void Value(const char* key, int& v) override;
    void Value(const char* key, float& v) override;
    void Value(const char* key, std::string& v) override;
    void Value(const char* key, Vec2& v) override;
    void Value(const char* key, Color& v) override;
    void Enum(const char* key, int& v, std::span<const char* const> names) override;
    void Reference(const char* key, RefBase& ref, const RefKind& kind) override;
    void List(const char* key, ListAccess& list) override;
    void Struct(const char* key, StructAccess& record) override;

    // Reports every key of the node that no field took, apart from `reserved` ones.
    void CheckUnknown(const std::set<std::string>& reserved);

    // False for anything but two finite numbers within ContentLimits::kNumber.
    static bool ReadVec2(const Json& n, Vec2& out);
    static bool ReadColor(const Json& n, Color& out);

private:
    const Json* Node(const char* key);
    std::string Path(const char* key) const;
    std::string FieldName(const char* key) const;
    void Fail(const char* key, const std::string& message) const;
    // Reads a number within the field's range (ContentLimits::NumberRange), or reports why not.
    bool Number(const char* key, const Json& n, double& out, bool whole);

    const Json& m_node;
    const ReadContext& m_ctx;
    std::string m_prefix;
    std::set<std::string> m_visited;
};

// Writes configured fields to JSON. References become ids through `idOf`.
class JsonWriter final : public Fields {
public:
    using IdOf = std::function<Json(Object* target)>;
    JsonWriter(Json& out, IdOf idOf) : m_out(out), m_idOf(std::move(idOf)) {}

    void Value(const char* key, bool& v) override { Put(key, v); }
    void Value(const char* key, int& v) override { Put(key, v); }
    void Value(const char* key, float& v) override { Put(key, v); }
    void Value(const char* key, std::string& v) override { Put(key, v); }
    void Value(const char* key, Vec2& v) override { Put(key, Json::array({v.x, v.y})); }
    void Value(const char* key, Color& v) override;
    void Enum(const char* key, int& v, std::span<const char* const> names) override;
    void Reference(const char* key, RefBase& ref, const RefKind& kind) override;
    void List(const char* key, ListAccess& list) override;
    void Struct(const char* key, StructAccess& record) override;

private:
    void Put(const char* key, Json value);
    Json& m_out;
    IdOf m_idOf;
};

} // namespace kast
