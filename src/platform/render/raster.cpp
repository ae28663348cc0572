#include "platform/render/raster.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>

namespace kast {

namespace {

// Channels as bits of a pixel value: R 0-7, G 8-15, B 16-23, A 24-31.
constexpr uint32_t Pack(uint32_t r, uint32_t g, uint32_t b, uint32_t a) {
    return r | (g << 8) | (b << 16) | (a << 24);
}

// x / 255, rounded, for x up to 255 * 255.
constexpr uint32_t Div255(uint32_t x) {
    x += 128;
    return (x + (x >> 8)) >> 8;
}

// A premultiplied pixel over `dst`: src + dst * inv / 255 in every channel at once. Exact when
// src is a valid premultiplied colour (no channel above its alpha); then nothing carries over.
inline uint32_t Over(uint32_t dst, uint32_t src, uint32_t inv) {
    uint32_t rb = (dst & 0x00FF00FFu) * inv + 0x00800080u;
    rb = ((rb + ((rb >> 8) & 0x00FF00FFu)) >> 8) & 0x00FF00FFu;
    uint32_t ga = ((dst >> 8) & 0x00FF00FFu) * inv + 0x00800080u;
    ga = (ga + ((ga >> 8) & 0x00FF00FFu)) & 0xFF00FF00u;
    return src + (rb | ga);
}

// Light added to `dst`: each colour channel saturates, the alpha stays.
inline uint32_t Add(uint32_t dst, uint32_t r, uint32_t g, uint32_t b) {
    r = std::min(255u, (dst & 0xFFu) + r);
    g = std::min(255u, ((dst >> 8) & 0xFFu) + g);
    b = std::min(255u, ((dst >> 16) & 0xFFu) + b);
    return (dst & 0xFF000000u) | Pack(r, g, b, 0);
}

// A layer pixel that may hold more light than alpha (additive drawing on a clear layer) laid over
// `dst`, channel by channel with saturation.
inline uint32_t OverSaturating(uint32_t dst, uint32_t src) {
    const uint32_t inv = 255u - (src >> 24);
    uint32_t out = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        const uint32_t s = (src >> shift) & 0xFFu;
        const uint32_t d = (dst >> shift) & 0xFFu;
        out |= std::min(255u, s + Div255(d * inv)) << shift;
    }
    return out;
}

// Four pixels at a time, in the compiler's portable vectors (SSE2 on a desktop, NEON on a phone):
// the loops that blend whole runs of pixels, a layer laid over the frame and wide translucent
// spans, are memory-bound once they stop doing a pixel at a time.
using Bytes16 = uint8_t __attribute__((vector_size(16)));
using Words16 = uint16_t __attribute__((vector_size(32)));

inline Bytes16 Load16(const uint32_t* p) {
    Bytes16 v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

inline void Store16(uint32_t* p, Bytes16 v) {
    std::memcpy(p, &v, sizeof v);
}

// src + dst * inv / 255 in every byte, rounded as Div255 does; `inv` holds each pixel's 255 - alpha
// in all four of its bytes.
inline Bytes16 Over16(Bytes16 dst, Bytes16 src, Bytes16 inv) {
    Words16 product = __builtin_convertvector(dst, Words16) * __builtin_convertvector(inv, Words16) + 128;
    product = (product + (product >> 8)) >> 8;
    return src + __builtin_convertvector(product, Bytes16);
}

// Each pixel's alpha byte in all four of its bytes.
inline Bytes16 AlphaOf16(Bytes16 v) {
    return __builtin_shufflevector(v, v, 3, 3, 3, 3, 7, 7, 7, 7, 11, 11, 11, 11, 15, 15, 15, 15);
}

// Layer pixels laid over `dst`, each channel saturating: a pixel of a clear layer may hold more
// light than alpha where light was added on it.
inline Bytes16 OverSaturating16(Bytes16 dst, Bytes16 src, Bytes16 inv) {
    Words16 product = __builtin_convertvector(dst, Words16) * __builtin_convertvector(inv, Words16) + 128;
    product = ((product + (product >> 8)) >> 8) + __builtin_convertvector(src, Words16);
    product = product > 255 ? Words16{} + 255 : product;
    return __builtin_convertvector(product, Bytes16);
}

void OverSaturatingRun(uint32_t* dst, const uint32_t* src, int n) {
    int x = 0;
    for (; x + 4 <= n; x += 4) {
        uint64_t lo = 0;
        uint64_t hi = 0;
        std::memcpy(&lo, src + x, 8);
        std::memcpy(&hi, src + x + 2, 8);
        if ((lo | hi) == 0) {
            continue;
        }
        const Bytes16 s = Load16(src + x);
        Store16(dst + x, OverSaturating16(Load16(dst + x), s, Bytes16{} + 255 - AlphaOf16(s)));
    }
    for (; x < n; ++x) {
        if (src[x] != 0) {
            dst[x] = OverSaturating(dst[x], src[x]);
        }
    }
}

// The alpha bytes of two pixels packed in 64 bits.
constexpr uint64_t kAlphas2 = 0xFF000000FF000000ull;

// Premultiplied pixels (no channel above its alpha) laid over `dst`.
void OverRun(uint32_t* dst, const uint32_t* src, int n) {
    int x = 0;
    for (; x + 4 <= n; x += 4) {
        uint64_t lo = 0;
        uint64_t hi = 0;
        std::memcpy(&lo, src + x, 8);
        std::memcpy(&hi, src + x + 2, 8);
        if ((lo | hi) == 0) {
            continue; // clear: nothing to lay
        }
        if ((lo & hi & kAlphas2) == kAlphas2) {
            std::memcpy(dst + x, src + x, 16); // opaque: it covers what was there
            continue;
        }
        const Bytes16 s = Load16(src + x);
        const Bytes16 inv = Bytes16{} + 255 - AlphaOf16(s);
        Store16(dst + x, Over16(Load16(dst + x), s, inv));
    }
    for (; x < n; ++x) {
        const uint32_t s = src[x];
        if (s != 0) {
            const uint32_t a = s >> 24;
            dst[x] = a == 255 ? s : Over(dst[x], s, 255u - a);
        }
    }
}

// One premultiplied colour laid over runs of pixels, its vectors made once for all of them.
class OverConstant {
public:
    explicit OverConstant(uint32_t src) : m_src(src), m_inv(255u - (src >> 24)) {
        const uint32_t pattern[4] = {src, src, src, src};
        const uint32_t invs[4] = {m_inv * 0x01010101u, m_inv * 0x01010101u, m_inv * 0x01010101u,
                                  m_inv * 0x01010101u};
        m_s = Load16(pattern);
        m_i = Load16(invs);
    }
    void operator()(uint32_t* dst, int n) const {
        int x = 0;
        for (; x + 4 <= n; x += 4) {
            Store16(dst + x, Over16(Load16(dst + x), m_s, m_i));
        }
        for (; x < n; ++x) {
            dst[x] = Over(dst[x], m_src, m_inv);
        }
    }

private:
    uint32_t m_src;
    uint32_t m_inv;
    Bytes16 m_s;
    Bytes16 m_i;
};

// A colour channel in 16.16 fixed point, clamped to a byte.
inline uint32_t Byte(int32_t fixed) {
    const int32_t v = fixed >> 16;
    return static_cast<uint32_t>(v < 0 ? 0 : (v > 255 ? 255 : v));
}

struct Premul {
    float r, g, b, a; // 0..255
};

Premul ToPremul(Color c) {
    const float a = mathf::Clamp01(c.a);
    return {mathf::Clamp01(c.r) * a * 255.0f, mathf::Clamp01(c.g) * a * 255.0f,
            mathf::Clamp01(c.b) * a * 255.0f, a * 255.0f};
}

uint32_t PackPremul(const Premul& p) {
    auto byte = [](float v) { return static_cast<uint32_t>(std::clamp(v + 0.5f, 0.0f, 255.0f)); };
    const uint32_t a = byte(p.a);
    return Pack(std::min(byte(p.r), a), std::min(byte(p.g), a), std::min(byte(p.b), a), a);
}

// Colours across a span, in 16.16 fixed point, premultiplied.
struct Gradient {
    int32_t r, g, b, a;
};

void SpanShaded(uint32_t* row, int x0, int x1, Gradient c, const Gradient& d, BlendMode mode, bool opaque) {
    if (mode == BlendMode::Additive) {
        for (int x = x0; x < x1; ++x) {
            row[x] = Add(row[x], Byte(c.r), Byte(c.g), Byte(c.b));
            c.r += d.r;
            c.g += d.g;
            c.b += d.b;
        }
        return;
    }
    if (opaque) {
        for (int x = x0; x < x1; ++x) {
            row[x] = Pack(Byte(c.r), Byte(c.g), Byte(c.b), 255);
            c.r += d.r;
            c.g += d.g;
            c.b += d.b;
        }
        return;
    }
    for (int x = x0; x < x1; ++x) {
        const uint32_t a = Byte(c.a);
        if (a != 0) {
            const uint32_t src =
                Pack(std::min(Byte(c.r), a), std::min(Byte(c.g), a), std::min(Byte(c.b), a), a);
            row[x] = a == 255 ? src : Over(row[x], src, 255u - a);
        }
        c.r += d.r;
        c.g += d.g;
        c.b += d.b;
        c.a += d.a;
    }
}

// 16.16 fixed point, rounded; inline, as this runs per span (lround is a library call).
int32_t Fixed(float v) {
    const float scaled = v * 65536.0f;
    return static_cast<int32_t>(scaled >= 0.0f ? scaled + 0.5f : scaled - 0.5f);
}

// The first pixel whose centre lies at or past `edge` (positions are clamped well inside int).
int FirstCentreAtOrAfter(float edge) {
    const float x = std::clamp(edge - 0.5f, -1.0e9f, 1.0e9f);
    const int i = static_cast<int>(x);
    return i + (x > static_cast<float>(i) ? 1 : 0);
}

} // namespace

PixelRect PixelRect::Union(const PixelRect& o) const {
    if (o.Empty()) {
        return *this;
    }
    if (Empty()) {
        return o;
    }
    return {std::min(x0, o.x0), std::min(y0, o.y0), std::max(x1, o.x1), std::max(y1, o.y1)};
}

PixelRect PixelRect::Covering(const ScreenRect& r) {
    if (!(r.width > 0.0f) || !(r.height > 0.0f)) {
        return {};
    }
    auto clampInt = [](float v) { return static_cast<int>(std::clamp(v, -1.0e8f, 1.0e8f)); };
    return {clampInt(std::floor(r.x)), clampInt(std::floor(r.y)), clampInt(std::ceil(r.x + r.width)),
            clampInt(std::ceil(r.y + r.height))};
}

void Raster::Resize(int width, int height) {
    m_width = std::max(0, width);
    m_height = std::max(0, height);
    m_pixels.assign(static_cast<size_t>(m_width) * static_cast<size_t>(m_height), 0u);
}

uint32_t Raster::Premultiplied(Color color) {
    return PackPremul(ToPremul(color));
}

void Raster::Fill(const PixelRect& area, Color color) {
    const PixelRect r = area.Intersect(Bounds());
    if (r.Empty()) {
        return;
    }
    const uint32_t value = Premultiplied(color);
    for (int y = r.y0; y < r.y1; ++y) {
        std::fill(Row(y) + r.x0, Row(y) + r.x1, value);
    }
    if (r == Bounds()) {
        m_addedLight = false;
    }
}

void Raster::FillTriangle(const Vertex& a, const Vertex& b, const Vertex& c, BlendMode mode,
                          const PixelRect& clip) {
    const PixelRect bounds = clip.Intersect(Bounds());
    if (bounds.Empty()) {
        return;
    }
    const Vertex* v[3] = {&a, &b, &c};
    if (v[1]->y < v[0]->y) {
        std::swap(v[0], v[1]);
    }
    if (v[2]->y < v[1]->y) {
        std::swap(v[1], v[2]);
    }
    if (v[1]->y < v[0]->y) {
        std::swap(v[0], v[1]);
    }
    const float x0 = v[0]->x, y0 = v[0]->y;
    const float x1 = v[1]->x, y1 = v[1]->y;
    const float x2 = v[2]->x, y2 = v[2]->y;
    const float det = (x1 - x0) * (y2 - y0) - (x2 - x0) * (y1 - y0);
    if (!(std::fabs(det) > 1e-6f) || !std::isfinite(det)) {
        return; // no area (or a point at infinity)
    }
    const int yStart = std::max(bounds.y0, FirstCentreAtOrAfter(y0));
    const int yEnd = std::min(bounds.y1, FirstCentreAtOrAfter(y2));
    if (yStart >= yEnd) {
        return;
    }
    m_addedLight = m_addedLight || mode == BlendMode::Additive;
    // Most triangles of a shape share one colour at all three corners: one conversion serves.
    const bool oneColour = v[0]->color == v[1]->color && v[0]->color == v[2]->color;
    const Premul p0 = ToPremul(v[0]->color);
    const Premul p1 = oneColour ? p0 : ToPremul(v[1]->color);
    const Premul p2 = oneColour ? p0 : ToPremul(v[2]->color);
    const uint32_t flat = PackPremul(p0);
    const bool isFlat = oneColour || (flat == PackPremul(p1) && flat == PackPremul(p2));
    const bool opaque = p0.a >= 254.5f && p1.a >= 254.5f && p2.a >= 254.5f;
    // The colour is a plane over the triangle: its steps per pixel across and down.
    auto slopes = [&](float k0, float k1, float k2, float& dx, float& dy) {
        dx = ((k1 - k0) * (y2 - y0) - (k2 - k0) * (y1 - y0)) / det;
        dy = ((k2 - k0) * (x1 - x0) - (k1 - k0) * (x2 - x0)) / det;
    };
    float drx = 0, dry = 0, dgx = 0, dgy = 0, dbx = 0, dby = 0, dax = 0, day = 0;
    if (!isFlat) {
        slopes(p0.r, p1.r, p2.r, drx, dry);
        slopes(p0.g, p1.g, p2.g, dgx, dgy);
        slopes(p0.b, p1.b, p2.b, dbx, dby);
        slopes(p0.a, p1.a, p2.a, dax, day);
    }
    const Gradient step{Fixed(drx), Fixed(dgx), Fixed(dbx), Fixed(dax)};
    const float longSlope = (x2 - x0) / (y2 - y0);
    const float topSlope = y1 > y0 ? (x1 - x0) / (y1 - y0) : 0.0f;
    const float bottomSlope = y2 > y1 ? (x2 - x1) / (y2 - y1) : 0.0f;
    // Each row's span between the edges, handed to `span(row, xs, xe, yc)`; the kind of span is
    // chosen once for the triangle, not on every row.
    auto rows = [&](auto&& span) {
        for (int y = yStart; y < yEnd; ++y) {
            const float yc = static_cast<float>(y) + 0.5f;
            const float xLong = x0 + (yc - y0) * longSlope;
            const float xShort = yc < y1 ? x0 + (yc - y0) * topSlope : x1 + (yc - y1) * bottomSlope;
            const float left = std::min(xLong, xShort);
            const float right = std::max(xLong, xShort);
            const int xs = std::max(bounds.x0, FirstCentreAtOrAfter(left));
            const int xe = std::min(bounds.x1, FirstCentreAtOrAfter(right));
            if (xs < xe) {
                span(Row(y), xs, xe, yc);
            }
        }
    };
    if (!isFlat) {
        rows([&](uint32_t* row, int xs, int xe, float yc) {
            const float fx = static_cast<float>(xs) + 0.5f - x0;
            const float fy = yc - y0;
            // Half a step of rounding is folded into the start.
            const Gradient start{
                Fixed(p0.r + drx * fx + dry * fy + 0.5f), Fixed(p0.g + dgx * fx + dgy * fy + 0.5f),
                Fixed(p0.b + dbx * fx + dby * fy + 0.5f), Fixed(p0.a + dax * fx + day * fy + 0.5f)};
            SpanShaded(row, xs, xe, start, step, mode, opaque);
        });
        return;
    }
    const uint32_t alpha = flat >> 24;
    if (mode == BlendMode::Additive) {
        const uint32_t r = flat & 0xFFu;
        const uint32_t g = (flat >> 8) & 0xFFu;
        const uint32_t b = (flat >> 16) & 0xFFu;
        if ((r | g | b) != 0) {
            rows([&](uint32_t* row, int xs, int xe, float /*yc*/) {
                for (int x = xs; x < xe; ++x) {
                    row[x] = Add(row[x], r, g, b);
                }
            });
        }
    } else if (alpha == 255) {
        rows([flat](uint32_t* row, int xs, int xe, float /*yc*/) { std::fill(row + xs, row + xe, flat); });
    } else if (alpha != 0) {
        const OverConstant over(flat);
        rows([&over](uint32_t* row, int xs, int xe, float /*yc*/) { over(row + xs, xe - xs); });
    }
}

void Raster::DrawMask(const uint8_t* mask, int maskWidth, int maskHeight, const ScreenRect& dst, Color color,
                      BlendMode mode, const PixelRect& clip) {
    if (mask == nullptr || maskWidth <= 0 || maskHeight <= 0) {
        return;
    }
    const PixelRect r = PixelRect::Covering(dst).Intersect(clip).Intersect(Bounds());
    if (r.Empty()) {
        return;
    }
    const Premul tint = ToPremul(color);
    if (tint.a <= 0.0f && mode == BlendMode::Normal) {
        return;
    }
    m_addedLight = m_addedLight || mode == BlendMode::Additive;
    const uint32_t tr = static_cast<uint32_t>(tint.r + 0.5f);
    const uint32_t tg = static_cast<uint32_t>(tint.g + 0.5f);
    const uint32_t tb = static_cast<uint32_t>(tint.b + 0.5f);
    const uint32_t ta = static_cast<uint32_t>(tint.a + 0.5f);
    const float sx = static_cast<float>(maskWidth) / dst.width;
    const float sy = static_cast<float>(maskHeight) / dst.height;
    // Samples are taken from the mask with a border of one clear texel around it, so that the
    // four texels of a bilinear sample never need a bounds test.
    const int paddedWidth = maskWidth + 2;
    auto texelRow = [&](int v) -> const uint8_t* {
        if (v < 0 || v >= maskHeight) {
            return nullptr;
        }
        return mask + static_cast<size_t>(v) * static_cast<size_t>(maskWidth);
    };
    m_columns.resize(static_cast<size_t>(r.x1 - r.x0));
    for (int x = r.x0; x < r.x1; ++x) {
        const float u = std::clamp((static_cast<float>(x) + 0.5f - dst.x) * sx - 0.5f, -1.0f,
                                   static_cast<float>(maskWidth));
        const int u0 = static_cast<int>(std::floor(u));
        m_columns[static_cast<size_t>(x - r.x0)] = {
            u0 + 1, static_cast<uint32_t>((u - static_cast<float>(u0)) * 256.0f)};
    }
    m_paddedRows[0].assign(static_cast<size_t>(paddedWidth), 0);
    m_paddedRows[1].assign(static_cast<size_t>(paddedWidth), 0);
    int loaded[2] = {-2, -2}; // the mask rows now held in the two padded rows
    auto padded = [&](int v, int slot) -> const uint8_t* {
        if (loaded[slot] != v) {
            const uint8_t* src = texelRow(v);
            uint8_t* out = m_paddedRows[slot].data();
            if (src != nullptr) {
                std::memcpy(out + 1, src, static_cast<size_t>(maskWidth));
            } else {
                std::memset(out + 1, 0, static_cast<size_t>(maskWidth));
            }
            loaded[slot] = v;
        }
        return m_paddedRows[slot].data();
    };
    for (int y = r.y0; y < r.y1; ++y) {
        uint32_t* row = Row(y);
        const float v = std::clamp((static_cast<float>(y) + 0.5f - dst.y) * sy - 0.5f, -1.0f,
                                   static_cast<float>(maskHeight));
        const int v0 = static_cast<int>(std::floor(v));
        const uint32_t fv = static_cast<uint32_t>((v - static_cast<float>(v0)) * 256.0f);
        // Rows v0 and v0 + 1 in alternating slots, so that a row read for the line above is reused.
        const uint8_t* top = padded(v0, v0 & 1);
        const uint8_t* bottom = padded(v0 + 1, (v0 + 1) & 1);
        for (int x = r.x0; x < r.x1; ++x) {
            const Column& col = m_columns[static_cast<size_t>(x - r.x0)];
            const uint32_t fu = col.weight;
            if ((top[col.index] | top[col.index + 1] | bottom[col.index] | bottom[col.index + 1]) == 0) {
                continue; // between the glyphs
            }
            const uint32_t t = top[col.index] * (256 - fu) + top[col.index + 1] * fu;
            const uint32_t b = bottom[col.index] * (256 - fu) + bottom[col.index + 1] * fu;
            const uint32_t coverage = (t * (256 - fv) + b * fv + (1u << 15)) >> 16;
            if (coverage == 0) {
                continue;
            }
            const uint32_t r8 = Div255(tr * coverage);
            const uint32_t g8 = Div255(tg * coverage);
            const uint32_t b8 = Div255(tb * coverage);
            if (mode == BlendMode::Additive) {
                row[x] = Add(row[x], r8, g8, b8);
                continue;
            }
            const uint32_t a8 = Div255(ta * coverage);
            row[x] = a8 == 255 ? Pack(r8, g8, b8, 255) : Over(row[x], Pack(r8, g8, b8, a8), 255u - a8);
        }
    }
}

void Raster::Composite(const Raster& layer, const PixelRect& area, bool opaque) {
    if (layer.Width() != m_width || layer.Height() != m_height) {
        return;
    }
    const PixelRect r = area.Intersect(Bounds());
    if (r.Empty()) {
        return;
    }
    for (int y = r.y0; y < r.y1; ++y) {
        const uint32_t* src = layer.Row(y);
        uint32_t* dst = Row(y);
        if (opaque) {
            std::memcpy(dst + r.x0, src + r.x0, static_cast<size_t>(r.x1 - r.x0) * sizeof(uint32_t));
            continue;
        }
        if (!layer.m_addedLight) {
            OverRun(dst + r.x0, src + r.x0, r.x1 - r.x0);
            continue;
        }
        OverSaturatingRun(dst + r.x0, src + r.x0, r.x1 - r.x0); // light was added on it
    }
}

void Raster::CopyTo(std::vector<uint8_t>& rgba) const {
    rgba.resize(m_pixels.size() * 4);
    uint8_t* out = rgba.data();
    for (uint32_t p : m_pixels) {
        const uint32_t a = p >> 24;
        uint32_t r = p & 0xFFu;
        uint32_t g = (p >> 8) & 0xFFu;
        uint32_t b = (p >> 16) & 0xFFu;
        if (a != 255 && a != 0) {
            r = std::min(255u, (r * 255 + a / 2) / a);
            g = std::min(255u, (g * 255 + a / 2) / a);
            b = std::min(255u, (b * 255 + a / 2) / a);
        }
        out[0] = static_cast<uint8_t>(r);
        out[1] = static_cast<uint8_t>(g);
        out[2] = static_cast<uint8_t>(b);
        out[3] = static_cast<uint8_t>(a);
        out += 4;
    }
}

} // namespace kast
