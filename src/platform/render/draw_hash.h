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
// same as last frame. FNV-1a over the bytes, finished with a strong mix; not for security.
class DrawHash {
public:
    void Bytes(const void* data, size_t size) {
        const auto* p = static_cast<const unsigned char*>(data);
        for (size_t i = 0; i < size; ++i) {
            m_state = (m_state ^ p[i]) * 0x100000001B3ULL;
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
    uint64_t m_state = 0xCBF29CE484222325ULL;
};

} // namespace kast
