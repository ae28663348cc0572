/*
 * Keeps one list of entries per slot index and searches it by name. SetAttachment is where entries
 * get in, for AddSkin and Combine too, so a name appears at most once in a slot and the part added
 * last wins.
 */
#include "platform/anim/skin.h"

#include <utility>

namespace kast {

Skin::Skin(std::string name) : m_name(std::move(name)) {}

void Skin::SetAttachment(int slot, std::string_view name, std::shared_ptr<const ShapeAttachment> attachment) {
    if (slot < 0) {
        return;
    }
    auto index = static_cast<size_t>(slot);
    // The table grows just far enough for the slot: slot 5 on an empty skin makes six lists, the
    // first five empty.
    if (index >= m_slots.size()) {
        m_slots.resize(index + 1);
    }
    for (Entry& entry : m_slots[index]) {
        if (entry.name == name) {
            entry.attachment = std::move(attachment);
            return;
        }
    }
    m_slots[index].push_back({std::string(name), std::move(attachment)});
}

void Skin::AddSkin(const Skin& other) {
    // Adding a skin to itself would change nothing, and the loop below would read the same lists
    // that SetAttachment writes.
    if (&other == this) {
        return;
    }
    for (size_t slot = 0; slot < other.m_slots.size(); ++slot) {
        for (const Entry& entry : other.m_slots[slot]) {
            SetAttachment(static_cast<int>(slot), entry.name, entry.attachment);
        }
    }
}

const ShapeAttachment* Skin::GetAttachment(int slot, std::string_view name) const {
    if (slot < 0 || static_cast<size_t>(slot) >= m_slots.size()) {
        return nullptr;
    }
    for (const Entry& entry : m_slots[static_cast<size_t>(slot)]) {
        if (entry.name == name) {
            return entry.attachment.get();
        }
    }
    return nullptr;
}

size_t Skin::Size() const {
    size_t count = 0;
    for (const auto& entries : m_slots) {
        count += entries.size();
    }
    return count;
}

Skin Skin::Combine(std::string name, std::initializer_list<const Skin*> parts) {
    Skin combined(std::move(name));
    for (const Skin* part : parts) {
        if (part != nullptr) {
            combined.AddSkin(*part);
        }
    }
    return combined;
}

} // namespace kast
