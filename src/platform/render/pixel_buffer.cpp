/*
 * Converts float colours to 8-bit RGBA, and fills, reads and saves buffers of such pixels. Filled,
 * At and SavePng share one layout, rows of width * 4 bytes with no padding.
 */
#include "platform/render/pixel_buffer.h"

#include "platform/core/log.h"

#include <SDL.h>
#include <SDL_image.h>
#include <ostream>

namespace kast {

namespace {
uint8_t ToByte(float v) {
    // The cast truncates, so adding 0.5 rounds to nearest: 0.5 becomes 128, and 1.0 becomes 255.5,
    // then 255.
    return static_cast<uint8_t>(mathf::Clamp01(v) * 255.0f + 0.5f);
}
} // namespace

Rgba8 Rgba8::From(Color color) {
    return {ToByte(color.r), ToByte(color.g), ToByte(color.b), ToByte(color.a)};
}

std::ostream& operator<<(std::ostream& out, const Rgba8& c) {
    // A uint8_t would print as a character; int makes it a number.
    return out << "rgba(" << int{c.r} << "," << int{c.g} << "," << int{c.b} << "," << int{c.a} << ")";
}

Rgba8 PixelBuffer::At(int x, int y) const {
    if (x < 0 || y < 0 || x >= width || y >= height) {
        return {};
    }
    // Widened before multiplying so a large buffer cannot overflow int. With width 10, pixel (3,
    // 2) starts at byte 92.
    size_t i = (static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 4;
    return {rgba[i], rgba[i + 1], rgba[i + 2], rgba[i + 3]};
}

PixelBuffer PixelBuffer::Filled(int width, int height, Color color) {
    PixelBuffer out;
    if (width <= 0 || height <= 0) {
        return out;
    }
    out.width = width;
    out.height = height;
    Rgba8 px = Rgba8::From(color);
    out.rgba.resize(static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
    for (size_t i = 0; i < out.rgba.size(); i += 4) {
        out.rgba[i] = px.r;
        out.rgba[i + 1] = px.g;
        out.rgba[i + 2] = px.b;
        out.rgba[i + 3] = px.a;
    }
    return out;
}

bool PixelBuffer::SavePng(const std::string& path) const {
    // SDL reads height rows of width * 4 bytes straight from the vector, so a shorter one must
    // stop here.
    if (Empty() || rgba.size() < static_cast<size_t>(width) * static_cast<size_t>(height) * 4) {
        log::Error("cannot save ", path, ": no pixels to write");
        return false;
    }
    // The surface only borrows the bytes; IMG_SavePNG does not write to them.
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint8_t*>(rgba.data()), width,
                                                              height, 32, width * 4, SDL_PIXELFORMAT_RGBA32);
    if (surface == nullptr) {
        log::Error("cannot save ", path, ": ", SDL_GetError());
        return false;
    }
    bool ok = IMG_SavePNG(surface, path.c_str()) == 0;
    if (!ok) {
        log::Error("cannot save ", path, ": ", IMG_GetError());
    }
    // Frees the surface alone, on success or failure; the pixels still belong to `rgba`.
    SDL_FreeSurface(surface);
    return ok;
}

} // namespace kast
