#pragma once

#include "platform/core/math.h"
#include "platform/render/pixel_buffer.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace kast {

// A rectangle on the screen in pixels, origin top-left, y down.
struct ScreenRect {
    float x = 0.0f;
    float y = 0.0f;
    float width = 0.0f;
    float height = 0.0f;

    constexpr bool operator==(const ScreenRect&) const = default;
    bool Empty() const { return !(width > 0.0f) || !(height > 0.0f); }
    bool Overlaps(const ScreenRect& o) const {
        return x < o.x + o.width && o.x < x + width && y < o.y + o.height && o.y < y + height;
    }
    // The smallest rectangle holding both; an empty one adds nothing.
    ScreenRect Union(const ScreenRect& o) const;
    // What the two share (empty when nothing).
    ScreenRect Intersect(const ScreenRect& o) const;
};

// One corner of a triangle for FillTriangles: position in screen pixels, colour interpolated
// across the triangle.
struct ColorVertex {
    Vec2 position;
    Color color;
};

// How drawn colours meet what is already on the screen. Additive lights up (glows, sparks).
enum class BlendMode { Normal, Additive };

// Where the anchor point of DrawText sits on the text's box.
enum class HAlign { Left, Center, Right };
enum class VAlign { Top, Middle, Bottom };

// Where a box `size` long starts when the alignment puts its anchor at `anchor`.
constexpr float AlignedStart(float anchor, float size, HAlign align) {
    return align == HAlign::Center ? anchor - size * 0.5f : align == HAlign::Right ? anchor - size : anchor;
}
constexpr float AlignedStart(float anchor, float size, VAlign align) {
    return align == VAlign::Middle ? anchor - size * 0.5f : align == VAlign::Bottom ? anchor - size : anchor;
}

// Size of a piece of text in screen pixels.
struct TextSize {
    float width = 0.0f;
    float height = 0.0f;
};

// The drawing surface everything on screen goes through: shapes, gradients and text, in screen
// pixels (origin top-left, y down). The camera and the UI canvas turn world and canvas units into
// these pixels; nothing here knows about either.
//
// A frame is BeginFrame, any number of draws, EndFrame, all on the main thread. Draw state (clip, blend mode)
// is reset by BeginFrame. Drawing calls never fail loudly: a degenerate shape draws nothing.
class Renderer {
public:
    Renderer();
    virtual ~Renderer();
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    // A number no other renderer of this run has: owners of layers tell renderers apart by it
    // (an address may come back for a new renderer).
    uint64_t Serial() const { return m_serial; }
    // The renderer with that serial while it exists, else nullptr (main thread only).
    static Renderer* Live(uint64_t serial);

    // Size of the drawing surface in real pixels; for a window this follows resizes and high-DPI
    // scaling, and stays fixed from BeginFrame to EndFrame.
    virtual int Width() const = 0;
    virtual int Height() const = 0;
    // A short name for logs: "null", "software", "opengl", ...
    virtual std::string Name() const = 0;
    // The SDL window it draws in (SDL_GetWindowFromID), 0 for an offscreen renderer.
    virtual uint32_t WindowId() const { return 0; }

    // Starts a frame: clears to `clear`, drops the clip, blend mode back to Normal.
    virtual void BeginFrame(Color clear) = 0;
    // Finishes the frame and shows it (a window presents; offscreen targets keep the pixels).
    virtual void EndFrame() = 0;

    // A simple polygon (convex or concave, either winding, no self-crossings), filled.
    virtual void FillPolygon(std::span<const Vec2> points, Color color) = 0;
    // `segments` 0 picks enough for the edge to look round at this radius.
    virtual void FillCircle(Vec2 center, float radius, Color color, int segments = 0) = 0;
    // A disc whose colour runs from `innerColor` at the centre to `outerColor` at the rim; with a
    // transparent rim it is a soft blob, with Additive blending a glow.
    virtual void FillSoftCircle(Vec2 center, float radius, Color innerColor, Color outerColor) = 0;
    virtual void FillRect(float x, float y, float w, float h, Color color) = 0;
    // Corner radius is clamped to half the shorter side.
    virtual void FillRoundedRect(float x, float y, float w, float h, float radius, Color color) = 0;
    // A polyline `width` pixels wide with rounded joins and square-cut ends; `closed` joins the
    // last point back to the first.
    virtual void LineStrip(std::span<const Vec2> points, float width, Color color, bool closed = false) = 0;
    // Raw triangles with per-vertex colours. Empty `indices` takes the vertices three at a time.
    virtual void FillTriangles(std::span<const ColorVertex> vertices, std::span<const int> indices) = 0;

    // UTF-8 text, lines split at '\n', `pixelSize` the em height in pixels. (x, y) is the anchor
    // that the alignment places on the text's box. Missing fonts draw nothing.
    virtual void DrawText(std::string_view utf8, float x, float y, float pixelSize, Color color,
                          HAlign hAlign = HAlign::Left, VAlign vAlign = VAlign::Top, bool bold = false) = 0;
    virtual TextSize MeasureText(std::string_view utf8, float pixelSize, bool bold = false) = 0;
    // The outline of a text: its glyphs widened by `width` pixels all round, in one colour, to be
    // drawn under the text itself. Without a better way a renderer draws the text eight times
    // around the anchor, each copy on whole pixels.
    virtual void DrawTextOutline(std::string_view utf8, float x, float y, float pixelSize, Color color, float width,
                                 HAlign hAlign = HAlign::Left, VAlign vAlign = VAlign::Top, bool bold = false);

    // Later draws only touch pixels inside `rect` (not nested: a new clip replaces the old).
    virtual void SetClip(const ScreenRect& rect) = 0;
    virtual void ClearClip() = 0;
    virtual std::optional<ScreenRect> Clip() const = 0;

    virtual void SetBlendMode(BlendMode mode) = 0;
    virtual BlendMode GetBlendMode() const = 0;

    // The pixels of the frame being drawn, or of the last finished frame after EndFrame.
    virtual PixelBuffer ReadPixels() = 0;
    // Writes ReadPixels() as a PNG; false (and a log line) when it cannot.
    virtual bool SavePng(const std::string& path) = 0;

    // ---- cached layers ----
    // A layer is a picture the size of the target kept from frame to frame, for what seldom
    // changes: draws between BeginLayer and EndLayer land in it instead of the frame, and DrawLayer
    // lays it over the frame just as drawing its contents there again would, translucency and
    // added light included. Layers belong to the renderer that made them; a resize or a lost device
    // empties them, and DrawLayer then says so, and the owner draws the contents again.
    using LayerId = uint32_t; // 0 is no layer

    // A new, empty layer; 0 when this renderer keeps no layers (its owner then draws everything
    // every frame).
    virtual LayerId CreateLayer() { return 0; }
    virtual void DestroyLayer(LayerId /*layer*/) {}
    // Later draws go into the layer, which starts filled with `base` (an opaque layer that stands
    // for the start of a frame) or clear. With `update`, a layer that holds a picture keeps it
    // outside that area: only the area is filled again, and every draw stays inside it. Clip and
    // blend mode carry on. False, with draws still going to the frame, when the layer cannot be
    // drawn into (or holds nothing to update).
    virtual bool BeginLayer(LayerId /*layer*/, std::optional<Color> /*base*/,
                            std::optional<ScreenRect> /*update*/ = std::nullopt) {
        return false;
    }
    // Draws go to the frame again.
    virtual void EndLayer() {}
    // Lays the part of the layer inside `area` over the frame (an opaque layer replaces it); false
    // when the layer holds nothing: never drawn, or emptied since.
    virtual bool DrawLayer(LayerId /*layer*/, const ScreenRect& /*area*/) { return false; }

private:
    uint64_t m_serial;
};

enum class RendererKind {
    Window,  // an SDL window on the desktop or phone
    Surface, // the game's own software rasteriser in memory; needs no display
    Null,    // draws nothing, counts calls
};

// Makes a renderer of `kind`; width and height are the window's initial size in screen points or
// the offscreen size in pixels. `title` names the window. Returns nullptr, after logging why, when
// the backend cannot start (no display for a window, for instance).
std::unique_ptr<Renderer> CreateRenderer(RendererKind kind, int width, int height, const std::string& title);

} // namespace kast
