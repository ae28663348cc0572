#pragma once

#include "platform/core/math.h"

#include <cstdint>
#include <iosfwd>
#include <string>
#include <vector>

namespace kast {

// One pixel as stored in a PixelBuffer.
struct Rgba8 {
    uint8_t r = 0;
    uint8_t g = 0;
    uint8_t b = 0;
    uint8_t a = 0;

    constexpr bool operator==(const Rgba8&) const = default;
    // Rounds each 0..1 component to the nearest byte, clamping out-of-range values.
    static Rgba8 From(Color color);
};

// "rgba(255,128,0,255)", for logs and test failures.
std::ostream& operator<<(std::ostream& out, const Rgba8& c);

// A captured frame: rows top to bottom, four bytes per pixel in R, G, B, A order.
struct PixelBuffer {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgba; // width * height * 4 bytes

    bool Empty() const { return width <= 0 || height <= 0; }
    // Transparent black outside the buffer.
    Rgba8 At(int x, int y) const;
    // A width x height buffer filled with one colour.
    static PixelBuffer Filled(int width, int height, Color color);
    // Writes the pixels as an RGBA PNG; false (and a log line) when the buffer is empty or the file
    // cannot be written.
    bool SavePng(const std::string& path) const;
};

} // namespace kast
