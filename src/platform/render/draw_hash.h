#pragma once

#include "platform/core/math.h"
#include "platform/core/transform.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <string_view>

namespace kast {

// A 64-bit digest of what a piece of drawing depends on, to tell whether it would come out the
// same as last frame: a multiply-and-shift mix over the bytes eight at a time, finished with a
// strong mix; not for security.
class DrawHash {
public:
    void Bytes(const void* data, size_t size) {
        // Eight bytes a step: recordings of the UI run to tens of thousands of vertices a frame.
        const auto* p = static_cast<const unsigned char*>(data);
        while (size >= 8) {
            uint64_t word = 0;
            std::memcpy(&word, p, 8);
            Mix(word);
            p += 8;
            size -= 8;
        }
        if (size > 0) {
            uint64_t word = size;
            std::memcpy(&word, p, size);
            Mix(word ^ (uint64_t{0xA5} << 56));
        }
    }
    template <class T> void Value(const T& v) { Bytes(&v, sizeof v); }
    void Float(float v) { Value(v == 0.0f ? 0.0f : v); } // -0 and 0 draw the same
    void Text(std::string_view s) {
        Value(s.size());
        Bytes(s.data(), s.size());
    }
    void Colour(Color c) {
        Float(c.r);
        Float(c.g);
        Float(c.b);
        Float(c.a);
    }
    void Point(Vec2 p) {
        Float(p.x);
        Float(p.y);
    }
    void Points(std::span<const Vec2> points) {
        Value(points.size());
        for (Vec2 p : points) {
            Point(p);
        }
    }
    void Matrix(const Affine2& m) {
        Float(m.a);
        Float(m.b);
        Float(m.c);
        Float(m.d);
        Float(m.tx);
        Float(m.ty);
    }

    uint64_t Digest() const {
        uint64_t v = m_state;
        v ^= v >> 33;
        v *= 0xFF51AFD7ED558CCDULL;
        v ^= v >> 33;
        v *= 0xC4CEB9FE1A85EC53ULL;
        v ^= v >> 33;
        return v;
    }

private:
    void Mix(uint64_t word) {
        m_state = (m_state ^ word) * 0x9E3779B97F4A7C15ULL;
        m_state ^= m_state >> 29;
    }

    uint64_t m_state = 0xCBF29CE484222325ULL;
};

} // namespace kast
