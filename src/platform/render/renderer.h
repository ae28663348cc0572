#pragma once

#include "platform/core/math.h"
#include "platform/render/pixel_buffer.h"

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
    virtual ~Renderer() = default;

    // Size of the drawing surface in real pixels; for a window this follows resizes and high-DPI
    // scaling, and stays fixed from BeginFrame to EndFrame.
    virtual int Width() const = 0;
    virtual int Height() const = 0;
    // A short name for logs: "null", "software", "opengl", ...
    virtual std::string Name() const = 0;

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
};

enum class RendererKind {
    Window,  // an SDL window on the desktop or phone
    Surface, // SDL's software renderer on an offscreen surface; needs no display
    Null,    // draws nothing, counts calls
};

// Makes a renderer of `kind`; width and height are the window's initial size in screen points or
// the offscreen size in pixels. `title` names the window. Returns nullptr, after logging why, when
// the backend cannot start (no display for a window, for instance).
std::unique_ptr<Renderer> CreateRenderer(RendererKind kind, int width, int height, const std::string& title);

} // namespace kast
