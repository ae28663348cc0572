#pragma once

#include <string>

#include "platform/content/json_fields.h"
#include "platform/core/fields.h"

namespace kast {
class Component;
}

namespace kast::editor {

// Draws the configured fields of one component as panel widgets, straight from the component's
// own Describe, so a new component needs no editor code. The widgets change the live component;
// when one is finished with (Enter, focus leaving, a tick, a pick) the inspector hands back the
// field's new value as the file writes it, for the editor to put in the document.
class FieldInspector final : public Fields {
public:
    // Walks `component`'s fields; true when the designer finished changing one, given as
    // `changedKey` and `changedValue`.
    bool Inspect(Component& component);
    const std::string& changedKey() const { return m_changedKey; }
    const Json& changedValue() const { return m_changedValue; }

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

    // "#RRGGBB", or "#RRGGBBAA" when not opaque: how level files write colours.
    static std::string HexOf(Color c);

private:
    // A widget finished an edit: a field of the component itself is handed back with `value`; one
    // inside a list or record marks its whole field, written again from the component.
    void Finished(const char* key, Json value);
    // After a list or record of the component's own: hands back the whole field when anything
    // inside it changed, written from the component as the loader reads it.
    void FinishWholeKey();
    std::string Label(const char* key) const;

    Component* m_component = nullptr;
    int m_depth = 0;            // 0 for the component's own fields, deeper inside lists and records
    std::string m_topKey;       // the component's field being walked
    bool m_nestedChange = false;
    std::string m_changedKey;
    Json m_changedValue;
    int m_element = 0;          // widget ids inside lists
};

} // namespace kast::editor
