#pragma once

#include "platform/core/math.h"
#include "platform/render/renderer.h"

#include <cstdint>
#include <vector>

namespace kast {

// A rectangle of whole pixels, [x0, x1) x [y0, y1).
struct PixelRect {
    int x0 = 0;
    int y0 = 0;
    int x1 = 0;
    int y1 = 0;

    bool Empty() const { return x1 <= x0 || y1 <= y0; }
    PixelRect Intersect(const PixelRect& o) const {
        return {x0 > o.x0 ? x0 : o.x0, y0 > o.y0 ? y0 : o.y0, x1 < o.x1 ? x1 : o.x1, y1 < o.y1 ? y1 : o.y1};
    }
    // The smallest rectangle holding both (an empty one adds nothing).
    PixelRect Union(const PixelRect& o) const;
    // The whole pixels a rectangle of the screen touches.
    static PixelRect Covering(const ScreenRect& r);
    constexpr bool operator==(const PixelRect&) const = default;
};

// A picture in memory that the software renderer draws on: triangles with colours blended across
// them, alpha masks (lines of text) and other rasters (cached layers). Pixels are four bytes in
// R, G, B, A order with the colour premultiplied by its alpha, so a translucent picture laid over
// another gives exactly what drawing its contents there would have: normal blending, additive
// light and every mix of them compose. An opaque picture reads the same either way.
//
// Coverage follows pixel centres with a top-left rule, so triangles that share an edge cover
// every pixel along it once: meshes of translucent triangles show no seams or doubled edges.
class Raster {
public:
    // One corner of a triangle: a position in pixels and a straight (not premultiplied) colour.
    struct Vertex {
        float x = 0.0f;
        float y = 0.0f;
        Color color;
    };

    Raster() = default;
    Raster(int width, int height) { Resize(width, height); }

    // Keeps nothing of the old pixels; a new size starts transparent.
    void Resize(int width, int height);
    int Width() const { return m_width; }
    int Height() const { return m_height; }
    PixelRect Bounds() const { return {0, 0, m_width, m_height}; }
    uint32_t* Row(int y) { return m_pixels.data() + static_cast<size_t>(y) * static_cast<size_t>(m_width); }
    const uint32_t* Row(int y) const {
        return m_pixels.data() + static_cast<size_t>(y) * static_cast<size_t>(m_width);
    }
    const std::vector<uint32_t>& Pixels() const { return m_pixels; }

    // Sets every pixel in `area` (clipped to the raster) to `color`, replacing what was there.
    void Fill(const PixelRect& area, Color color);
    // One triangle, in any winding; drawing is limited to `clip`.
    void FillTriangle(const Vertex& a, const Vertex& b, const Vertex& c, BlendMode mode, const PixelRect& clip);
    // An alpha mask of `maskWidth` x `maskHeight` (one byte of coverage per pixel, rows top to
    // bottom) stretched over the screen rectangle `dst` and tinted `color`; scaled masks are
    // sampled bilinearly.
    void DrawMask(const uint8_t* mask, int maskWidth, int maskHeight, const ScreenRect& dst, Color color,
                  BlendMode mode, const PixelRect& clip);
    // Lays the same area of `layer` (a raster of this size) over this one. An opaque layer
    // replaces the pixels; a translucent one is composited over them.
    void Composite(const Raster& layer, const PixelRect& area, bool opaque);

    // The pixels as straight RGBA bytes, the colour divided back out of its alpha.
    void CopyTo(std::vector<uint8_t>& rgba) const;

    // Packs a straight colour as this raster stores it.
    static uint32_t Premultiplied(Color color);

private:
    struct Column {
        int index = 0;       // the left texel of a sample, in a padded mask row
        uint32_t weight = 0; // of the right one, 0..256
    };

    int m_width = 0;
    int m_height = 0;
    std::vector<uint32_t> m_pixels;
    // Light was added on it since it was last filled whole: a pixel may then hold more colour than
    // alpha, which laying it over another must allow for.
    bool m_addedLight = false;
    // Scratch of DrawMask, kept to draw without allocating.
    std::vector<Column> m_columns;
    std::vector<uint8_t> m_paddedRows[2];
};

} // namespace kast
