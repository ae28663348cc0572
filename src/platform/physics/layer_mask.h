#pragma once

#include <cstdint>
#include <initializer_list>

namespace kast {

// Layer masks for physics queries: bit n stands for layer n (0..31).
struct LayerMask {
    static constexpr int All = -1;
    static constexpr int None = 0;

    // The mask of one layer; 0 for a number outside 0..31.
    static constexpr int Of(int layer) {
        return layer >= 0 && layer < 32 ? static_cast<int>(1u << static_cast<unsigned>(layer)) : 0;
    }
    static constexpr int Of(std::initializer_list<int> layers) {
        unsigned mask = 0;
        for (int l : layers) {
            mask |= static_cast<unsigned>(Of(l));
        }
        return static_cast<int>(mask);
    }
    static constexpr bool Contains(int mask, int layer) {
        return layer >= 0 && layer < 32 &&
               ((static_cast<uint32_t>(mask) >> static_cast<unsigned>(layer)) & 1u) != 0;
    }
};

} // namespace kast
