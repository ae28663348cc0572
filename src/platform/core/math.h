/*
 * Supplies the value types and scalar helpers for working with positions, colours and boxes. Most
 * operations return a new value, while the compound assignments and Encapsulate change the object
 * in place. Bounds is built on Vec2 arithmetic, and angles are passed in degrees and turned into
 * radians just before the trigonometry.
 */
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace kast {

constexpr float kPi = 3.14159265358979323846f;
constexpr float kDeg2Rad = kPi / 180.0f;
constexpr float kRad2Deg = 180.0f / kPi;

// A point or direction in world units (y up) or, for UI, in canvas units.
struct Vec2 {
    float x = 0.0f;
    float y = 0.0f;

    constexpr Vec2() = default;
    constexpr Vec2(float x_, float y_) : x(x_), y(y_) {}

    constexpr Vec2 operator+(Vec2 o) const { return {x + o.x, y + o.y}; }
    constexpr Vec2 operator-(Vec2 o) const { return {x - o.x, y - o.y}; }
    constexpr Vec2 operator-() const { return {-x, -y}; }
    constexpr Vec2 operator*(float s) const { return {x * s, y * s}; }
    constexpr Vec2 operator/(float s) const { return {x / s, y / s}; }
    constexpr Vec2& operator+=(Vec2 o) {
        x += o.x;
        y += o.y;
        return *this;
    }
    constexpr Vec2& operator-=(Vec2 o) {
        x -= o.x;
        y -= o.y;
        return *this;
    }
    constexpr Vec2& operator*=(float s) {
        x *= s;
        y *= s;
        return *this;
    }
    // Compares the floats exactly, so points that differ only by rounding are unequal.
    constexpr bool operator==(const Vec2&) const = default;

    float Length() const { return std::sqrt(x * x + y * y); }
    constexpr float LengthSquared() const { return x * x + y * y; }
    // A vector no longer than 1e-9 has no usable direction and gives (0, 0) instead of a division
    // by zero; (3, 4) gives (0.6, 0.8).
    Vec2 Normalized() const {
        float len = Length();
        return len > 1e-9f ? Vec2{x / len, y / len} : Vec2{};
    }
    static constexpr float Dot(Vec2 a, Vec2 b) { return a.x * b.x + a.y * b.y; }
    static float Distance(Vec2 a, Vec2 b) { return (a - b).Length(); }
    // t is not clamped: 1.5 lands half the distance beyond b.
    static constexpr Vec2 Lerp(Vec2 a, Vec2 b, float t) { return a + (b - a) * t; }
    // Moves from `a` towards `b` by at most `maxStep`, landing exactly on `b`.
    static Vec2 MoveTowards(Vec2 a, Vec2 b, float maxStep) {
        Vec2 d = b - a;
        float len = d.Length();
        // The second test matters when the points coincide and maxStep is negative: without it,
        // zero would be divided by zero below.
        if (len <= maxStep || len < 1e-9f) {
            return b;
        }
        // From (0, 0) towards (3, 4) with a step of 2.5, the length is 5 and the result is (1.5,
        // 2).
        return a + d / len * maxStep;
    }
    // Rotates by `degrees` counter-clockwise.
    Vec2 Rotated(float degrees) const {
        float r = degrees * kDeg2Rad;
        float c = std::cos(r);
        float s = std::sin(r);
        return {x * c - y * s, x * s + y * c};
    }
};

constexpr Vec2 operator*(float s, Vec2 v) { return v * s; }

// A colour with components in 0..1.
struct Color {
    float r = 1.0f;
    float g = 1.0f;
    float b = 1.0f;
    float a = 1.0f;

    constexpr bool operator==(const Color&) const = default;
    constexpr Color WithAlpha(float alpha) const { return {r, g, b, alpha}; }
    static constexpr Color Lerp(Color x, Color y, float t) {
        return {x.r + (y.r - x.r) * t, x.g + (y.g - x.g) * t, x.b + (y.b - x.b) * t,
                x.a + (y.a - x.a) * t};
    }
    // "#RRGGBB" or "#RRGGBBAA"; returns false and leaves `out` alone on anything else.
    static bool FromHex(const char* text, Color& out);
    // 0xFF8000 gives r = 1, g = 128 / 255 and b = 0; bits above the lowest 24 are ignored.
    static Color Hex(uint32_t rgb, float alpha = 1.0f) {
        return {static_cast<float>((rgb >> 16) & 0xFF) / 255.0f, static_cast<float>((rgb >> 8) & 0xFF) / 255.0f,
                static_cast<float>(rgb & 0xFF) / 255.0f, alpha};
    }
};

// An axis-aligned box in world units.
struct Bounds {
    // Both corners start at the origin, so set them to a first point before calling Encapsulate,
    // or the box will also cover (0, 0). The tests below expect min not to exceed max on either
    // axis.
    Vec2 min;
    Vec2 max;

    constexpr Vec2 Center() const { return (min + max) * 0.5f; }
    constexpr Vec2 Size() const { return max - min; }
    // Edges count as part of the box, so two boxes that only touch overlap.
    constexpr bool Overlaps(const Bounds& o) const {
        return min.x <= o.max.x && o.min.x <= max.x && min.y <= o.max.y && o.min.y <= max.y;
    }
    constexpr bool Contains(Vec2 p) const { return p.x >= min.x && p.x <= max.x && p.y >= min.y && p.y <= max.y; }
    constexpr void Encapsulate(Vec2 p) {
        min = {std::min(min.x, p.x), std::min(min.y, p.y)};
        max = {std::max(max.x, p.x), std::max(max.y, p.y)};
    }
    static constexpr Bounds FromCenter(Vec2 c, Vec2 half) { return {c - half, c + half}; }
};

namespace mathf {
constexpr float Clamp(float v, float lo, float hi) { return v < lo ? lo : (v > hi ? hi : v); }
constexpr float Clamp01(float v) { return Clamp(v, 0.0f, 1.0f); }
constexpr float Lerp(float a, float b, float t) { return a + (b - a) * t; }
// Zero counts as positive, so the result is never 0.
constexpr float Sign(float v) { return v >= 0.0f ? 1.0f : -1.0f; }
inline float MoveTowards(float a, float b, float maxStep) {
    // Testing the remaining distance first prevents overshoot: from 0 to 5 in steps of 2 the
    // values are 2, 4, 5.
    if (std::fabs(b - a) <= maxStep) {
        return b;
    }
    return a + Sign(b - a) * maxStep;
}
} // namespace mathf

} // namespace kast
