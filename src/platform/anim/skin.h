#pragma once

#include <cstddef>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace kast {

struct ShapeAttachment;

// One look of a skeleton: the attachments it wears, by slot and attachment name (a hero, the
// same hero holding a sword). Skins combine: start from an empty skin and AddSkin the parts in
// order; a later part replaces the attachments of an earlier one with the same slot and name.
// Attachments are shared, so copying or combining skins is cheap and a combined skin stays valid
// after the skeleton data it came from is gone.
class Skin {
public:
    explicit Skin(std::string name = {});

    const std::string& Name() const { return m_name; }

    // Adds or replaces what `slot` (a slot index of the skeleton data) wears under `name`.
    void SetAttachment(int slot, std::string_view name, std::shared_ptr<const ShapeAttachment> attachment);
    // Copies every attachment of `other` into this skin, replacing same slot and name.
    void AddSkin(const Skin& other);
    // nullptr when this skin has nothing for that slot under that name.
    const ShapeAttachment* GetAttachment(int slot, std::string_view name) const;
    // Attachments held, over all slots.
    size_t Size() const;

    // A new skin `name` made of `parts` added in order; null parts are skipped.
    static Skin Combine(std::string name, std::initializer_list<const Skin*> parts);

private:
    struct Entry {
        std::string name;
        std::shared_ptr<const ShapeAttachment> attachment;
    };
    std::string m_name;
    std::vector<std::vector<Entry>> m_slots; // by slot index; a handful of entries each
};

} // namespace kast
