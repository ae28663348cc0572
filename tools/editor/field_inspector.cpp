/*
 * Draws ImGui fields for a component and reports at most one finished change, as a key and a Json
 * value. Inspect hands this object to the component's Describe, which calls back Value, Enum, List
 * and Struct for its fields; these write the input into the live component at once. A finished
 * field at the top level is reported by itself, while a change inside a list or record is reported
 * as the whole top-level key.
 */
#include "editor/field_inspector.h"

#include "editor/part_edits.h"
#include "level_tool/bake.h"
#include "platform/core/component.h"
#include "platform/core/scene_object.h"
#include "platform/core/transform.h"

#include <imgui.h>
#include <imgui_stdlib.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace kast::editor {

namespace {

// Ids as the level file names objects; a target with none is written as its name.
Json IdOf(Object* target) {
    const SceneObject* owner = level_tool::OwnerOf(target);
    if (owner == nullptr) {
        return nullptr;
    }
    return owner->contentId.empty() ? owner->name : owner->contentId;
}

// Numbers as the files keep them, everywhere inside a value.
Json TidyAll(const Json& v) {
    if (v.is_number_float()) {
        return Tidy(v.get<double>());
    }
    if (v.is_array() || v.is_object()) {
        Json out = v;
        for (auto it = out.begin(); it != out.end(); ++it) {
            *it = TidyAll(*it);
        }
        return out;
    }
    return v;
}

} // namespace

std::string FieldInspector::HexOf(Color c) {
    // Rounds to the nearest byte after holding the value within 0 and 1: 0.5 gives 127.5, which
    // rounds to 128 and prints as 80.
    auto byte = [](float v) { return static_cast<int>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); };
    char text[16];
    if (byte(c.a) == 255) {
        std::snprintf(text, sizeof text, "#%02X%02X%02X", byte(c.r), byte(c.g), byte(c.b));
    } else {
        std::snprintf(text, sizeof text, "#%02X%02X%02X%02X", byte(c.r), byte(c.g), byte(c.b), byte(c.a));
    }
    return text;
}

bool FieldInspector::Inspect(Component& component) {
    m_component = &component;
    m_changedKey.clear();
    m_changedValue = nullptr;
    m_depth = 0;
    m_element = 0;
    ImGui::PushID(&component);
    component.Describe(*this);
    ImGui::PopID();
    m_component = nullptr;
    return !m_changedKey.empty();
}

std::string FieldInspector::Label(const char* key) const {
    if (key != nullptr) {
        // ImGui shows the text before "##" and uses the whole as the ID, so two fields with one
        // key stay apart; with no key nothing is shown.
        return std::string(key) + "##" + std::to_string(m_element);
    }
    return "##" + std::to_string(m_element);
}

void FieldInspector::Finished(const char* key, Json value) {
    // Only a top-level field with a key can stand alone. Anything deeper just leaves a mark for
    // the List or Struct that encloses it.
    if (m_depth == 0 && key != nullptr) {
        m_changedKey = key;
        m_changedValue = TidyAll(value);
    } else {
        m_nestedChange = true;
    }
}

void FieldInspector::FinishWholeKey() {
    if (!m_nestedChange || m_component == nullptr) {
        return;
    }
    // The component already holds the new input, so describing it into a writer gives all its
    // keys, of which only the top one is kept. Changing one number in the third element of a list
    // thus reports the whole list.
    Json all = Json::object();
    JsonWriter writer(all, IdOf);
    m_component->Describe(writer);
    m_changedKey = m_topKey;
    m_changedValue = TidyAll(all.value(m_topKey, Json()));
}

void FieldInspector::Value(const char* key, bool& v) {
    ++m_element;
    if (ImGui::Checkbox(Label(key).c_str(), &v)) {
        Finished(key, v);
    }
}

void FieldInspector::Value(const char* key, int& v) {
    ++m_element;
    ImGui::InputInt(Label(key).c_str(), &v);
    // The value changes while it is typed, but the change is reported once, when the field is
    // left.
    if (ImGui::IsItemDeactivatedAfterEdit()) {
        Finished(key, v);
    }
}

void FieldInspector::Value(const char* key, float& v) {
    ++m_element;
    ImGui::InputFloat(Label(key).c_str(), &v, 0.0f, 0.0f, "%.4g");
    if (ImGui::IsItemDeactivatedAfterEdit()) {
        Finished(key, static_cast<double>(v));
    }
}

void FieldInspector::Value(const char* key, std::string& v) {
    ++m_element;
    ImGui::InputText(Label(key).c_str(), &v);
    if (ImGui::IsItemDeactivatedAfterEdit()) {
        Finished(key, v);
    }
}

void FieldInspector::Value(const char* key, Vec2& v) {
    ++m_element;
    float xy[2] = {v.x, v.y};
    // The array lasts for one draw only, so input goes into v straight away; v is what gets
    // reported when the edit ends, perhaps many frames later.
    if (ImGui::InputFloat2(Label(key).c_str(), xy, "%.4g")) {
        v = {xy[0], xy[1]};
    }
    if (ImGui::IsItemDeactivatedAfterEdit()) {
        Finished(key, Json::array({static_cast<double>(v.x), static_cast<double>(v.y)}));
    }
}

void FieldInspector::Value(const char* key, Color& v) {
    ++m_element;
    float rgba[4] = {v.r, v.g, v.b, v.a};
    if (ImGui::ColorEdit4(Label(key).c_str(), rgba, ImGuiColorEditFlags_AlphaBar)) {
        v = {rgba[0], rgba[1], rgba[2], rgba[3]};
    }
    if (ImGui::IsItemDeactivatedAfterEdit()) {
        Finished(key, HexOf(v));
    }
}

void FieldInspector::Enum(const char* key, int& v, std::span<const char* const> names) {
    ++m_element;
    const char* current = v >= 0 && v < static_cast<int>(names.size()) ? names[static_cast<size_t>(v)] : "?";
    if (ImGui::BeginCombo(Label(key).c_str(), current)) {
        for (size_t i = 0; i < names.size(); ++i) {
            // Picking the name already set is no change. The name is reported, not its number.
            if (ImGui::Selectable(names[i], static_cast<int>(i) == v) && static_cast<int>(i) != v) {
                v = static_cast<int>(i);
                Finished(key, names[i]);
            }
        }
        ImGui::EndCombo();
    }
}

void FieldInspector::Reference(const char* key, RefBase& ref, const RefKind& /*kind*/) {
    ++m_element;
    // References are kept as the file wrote them: the bake and the prefabs set them.
    Json id = IdOf(ref.Raw());
    std::string text = id.is_string() ? id.get<std::string>() : std::string("(none)");
    ImGui::TextDisabled("%s: %s", key != nullptr ? key : "-", text.c_str());
}

void FieldInspector::List(const char* key, ListAccess& list) {
    ++m_element;
    const std::string title = std::string(key != nullptr ? key : "list") + " (" + std::to_string(list.Size()) + ")";
    if (!ImGui::TreeNode(Label(key).c_str(), "%s", title.c_str())) {
        return;
    }
    if (m_depth == 0) {
        m_topKey = key != nullptr ? key : "";
        m_nestedChange = false;
    }
    ++m_depth;
    for (size_t i = 0; i < list.Size(); ++i) {
        ImGui::PushID(static_cast<int>(i));
        list.VisitElement(*this, i);
        ImGui::PopID();
    }
    --m_depth;
    // Only the outermost list can grow or shrink, at its end. FinishWholeKey comes after the
    // buttons so that their change is reported in the same draw.
    if (m_depth == 0) {
        if (ImGui::SmallButton("+")) {
            list.Resize(list.Size() + 1);
            m_nestedChange = true;
        }
        ImGui::SameLine();
        if (list.Size() > 0 && ImGui::SmallButton("-")) {
            list.Resize(list.Size() - 1);
            m_nestedChange = true;
        }
        FinishWholeKey();
    }
    ImGui::TreePop();
}

void FieldInspector::Struct(const char* key, StructAccess& record) {
    ++m_element;
    if (!ImGui::TreeNode(Label(key).c_str(), "%s", key != nullptr ? key : "record")) {
        return;
    }
    // Kept from before the depth goes up: only the outermost record clears the mark and reports;
    // one inside a list leaves both to the list.
    const bool top = m_depth == 0;
    if (top) {
        m_topKey = key != nullptr ? key : "";
        m_nestedChange = false;
    }
    ++m_depth;
    record.Visit(*this);
    --m_depth;
    if (top) {
        FinishWholeKey();
    }
    ImGui::TreePop();
}

} // namespace kast::editor
