/*
 * Holds the parts of drawing that do not depend on a backend: joining and cutting screen
 * rectangles, a fallback text outline, the register of living renderers and the factory that picks
 * a backend. Each renderer enters the register under its serial when constructed and leaves it
 * when destroyed, so a kept serial can be looked up without holding a pointer.
 */
#include "platform/render/renderer.h"

#include "platform/render/null_renderer.h"
#include "platform/render/game_window.h"
#include "platform/render/sdl_window_renderer.h"
#include "platform/render/software_renderer.h"
#include "platform/render/software_window_renderer.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>

namespace kast {

namespace {
uint64_t g_nextSerial = 0;

// Built on first use, so it exists even for a renderer constructed during static initialisation.
std::unordered_map<uint64_t, Renderer*>& LiveRenderers() {
    static std::unordered_map<uint64_t, Renderer*> live;
    return live;
}
} // namespace

ScreenRect ScreenRect::Union(const ScreenRect& o) const {
    // Without these two tests an empty rectangle at the origin would stretch the result to (0, 0).
    if (o.Empty()) {
        return *this;
    }
    if (Empty()) {
        return o;
    }
    const float x0 = std::min(x, o.x);
    const float y0 = std::min(y, o.y);
    const float x1 = std::max(x + width, o.x + o.width);
    const float y1 = std::max(y + height, o.y + o.height);
    return {x0, y0, x1 - x0, y1 - y0};
}

ScreenRect ScreenRect::Intersect(const ScreenRect& o) const {
    const float x0 = std::max(x, o.x);
    const float y0 = std::max(y, o.y);
    const float x1 = std::min(x + width, o.x + o.width);
    const float y1 = std::min(y + height, o.y + o.height);
    // Rectangles that only touch share nothing: x 0 to 10 and x 10 to 15 give x0 = x1 = 10, so the
    // result is all zeros.
    return x1 > x0 && y1 > y0 ? ScreenRect{x0, y0, x1 - x0, y1 - y0} : ScreenRect{};
}

void Renderer::DrawTextOutline(std::string_view utf8, float x, float y, float pixelSize, Color color, float width,
                               HAlign hAlign, VAlign vAlign, bool bold) {
    // Diagonal copies move by width / sqrt(2) on each axis, which keeps them `width` away from the
    // anchor like the straight ones.
    const float d = width * 0.7071f;
    const Vec2 offsets[8] = {{width, 0}, {-width, 0}, {0, width}, {0, -width}, {d, d}, {-d, d}, {d, -d}, {-d, -d}};
    for (Vec2 o : offsets) {
        DrawText(utf8, std::round(x + o.x), std::round(y + o.y), pixelSize, color, hAlign, vAlign, bold);
    }
}

// Counting up first makes 1 the lowest serial, so 0 never finds a renderer.
Renderer::Renderer() : m_serial(++g_nextSerial) {
    LiveRenderers()[m_serial] = this;
}

Renderer::~Renderer() {
    LiveRenderers().erase(m_serial);
}

Renderer* Renderer::Live(uint64_t serial) {
    auto it = LiveRenderers().find(serial);
    return it == LiveRenderers().end() ? nullptr : it->second;
}

std::unique_ptr<Renderer> CreateRenderer(RendererKind kind, int width, int height, const std::string& title) {
    switch (kind) {
    case RendererKind::Window: {
        auto window = std::make_unique<GameWindow>();
        if (!window->Open(width, height, title)) {
            return nullptr;
        }
        // Where the window's own renderer rasterises on the processor, the game's rasteriser does
        // it faster.
        if (window->software()) {
            // Ownership of the opened window passes to the renderer here and below.
            return SoftwareWindowRenderer::Adopt(std::move(window));
        }
        return SdlWindowRenderer::Adopt(std::move(window));
    }
    case RendererKind::Surface:
        return SoftwareRenderer::Create(width, height);
    case RendererKind::Null:
        return std::make_unique<NullRenderer>(width, height);
    }
    return nullptr;
}

} // namespace kast
