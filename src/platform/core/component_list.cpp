#include "platform/core/component_list.h"

#include "platform/core/component.h"

#include <algorithm>

namespace kast {

void ComponentList::Add(Component& c) {
    if (Contains(c)) {
        return;
    }
    c.m_lists |= m_bit;
    // Mostly the newest component: looked for from the back. Gaps left by a walk are passed over,
    // and the component goes right before the first one created after it.
    size_t slot = m_items.size();
    for (size_t k = m_items.size(); k > 0; --k) {
        const Component* p = m_items[k - 1];
        if (p == nullptr) {
            continue;
        }
        if (p->m_index < c.m_index) {
            break;
        }
        slot = k - 1;
    }
    m_items.insert(m_items.begin() + static_cast<std::ptrdiff_t>(slot), &c);
    if (m_walking && slot < m_cursor) {
        ++m_cursor;
    }
}

void ComponentList::Remove(Component& c) {
    if (!Contains(c)) {
        return;
    }
    c.m_lists &= static_cast<uint8_t>(~m_bit);
    auto it = std::find(m_items.rbegin(), m_items.rend(), &c);
    if (it == m_items.rend()) {
        return;
    }
    const size_t slot = static_cast<size_t>(m_items.rend() - it) - 1;
    if (m_walking) {
        m_items[slot] = nullptr; // the walk's places stay where they are
        m_holes = true;
    } else {
        m_items.erase(m_items.begin() + static_cast<std::ptrdiff_t>(slot));
    }
}

size_t ComponentList::IndexOf(const Component& c) {
    return c.m_index;
}

bool ComponentList::Contains(const Component& c) const {
    return (c.m_lists & m_bit) != 0;
}

void ComponentList::Take(size_t slot) {
    if (Component* c = m_items[slot]; c != nullptr) {
        c->m_lists &= static_cast<uint8_t>(~m_bit);
        m_items[slot] = nullptr;
        m_holes = true;
    }
}

void ComponentList::Pack() {
    if (m_holes && !m_walking) {
        std::erase(m_items, nullptr);
        m_holes = false;
    }
}

} // namespace kast
