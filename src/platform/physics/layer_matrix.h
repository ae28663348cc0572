#pragma once

#include <array>
#include <cstdint>

namespace kast {

// Which physics layers collide with which: 32 x 32, symmetric, all colliding to begin with.
class LayerMatrix {
public:
    LayerMatrix() { m_rows.fill(~0u); }

    // Both layers must be 0..31.
    bool Collide(int a, int b) const { return ((m_rows[a] >> b) & 1u) != 0; }
    void Set(int a, int b, bool collide) {
        if (collide) {
            m_rows[a] |= 1u << b;
            m_rows[b] |= 1u << a;
        } else {
            m_rows[a] &= ~(1u << b);
            m_rows[b] &= ~(1u << a);
        }
    }

    bool operator==(const LayerMatrix&) const = default;

private:
    std::array<uint32_t, 32> m_rows{};
};

} // namespace kast
