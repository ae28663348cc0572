#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace kast {

class Component;

// Components in creation order, walked once per frame for one purpose (a per-frame hook, a first
// Start, timed sequences). Only those that may need the walk are in it: a level keeps hundreds of
// inactive parts (a drop's stone look, its bubble) that would otherwise be looked at every frame
// for nothing.
//
// A walk may change the list. A component that joins during a walk is visited in that walk when it
// comes after the one being visited, as it would be if it had been in the list all along; one that
// leaves is not visited.
class ComponentList {
public:
    // Each list has its own bit, which its components carry while they are in it.
    explicit ComponentList(uint8_t bit) : m_bit(bit) {}

    // In creation order; does nothing for a component already in.
    void Add(Component& c);
    void Remove(Component& c);
    bool Contains(const Component& c) const;
    bool empty() const { return m_items.empty(); }
    size_t size() const { return m_items.size(); }

    // Calls visit(c) for each component in order, but for those numbered `newFrom` or later
    // (created during the walk, when they are not to be visited yet). `visit` returns false
    // for the component to leave the list.
    template <class Visit> void Walk(size_t newFrom, Visit&& visit) {
        m_walking = true;
        m_cursor = 0;
        while (m_cursor < m_items.size()) {
            Component* c = m_items[m_cursor++];
            if (c != nullptr && IndexOf(*c) < newFrom && !visit(*c)) {
                Take(m_cursor - 1);
            }
        }
        m_walking = false;
        Pack();
    }

    // Creation order is kept when the world renumbers its components; only gaps go.
    void Pack();

private:
    // The slot empties; it is closed up after the walk.
    void Take(size_t slot);
    static size_t IndexOf(const Component& c);

    std::vector<Component*> m_items;
    uint8_t m_bit;
    size_t m_cursor = 0; // the next slot a walk visits
    bool m_walking = false;
    bool m_holes = false;
};

} // namespace kast
