#include "platform/render/software_window_renderer.h"

#include "platform/core/log.h"
#include "platform/render/game_window.h"

#include <SDL.h>

#include <algorithm>
#include <cstring>

namespace kast {

namespace {
// Changed rows this close together are sent as one band: each band costs a call to the display.
constexpr int kBandGap = 24;

// The window's surface in pixels, made afresh by SDL after a resize.
SDL_Surface* Surface(SDL_Window* window) {
    return window != nullptr ? SDL_GetWindowSurface(window) : nullptr;
}
} // namespace

std::unique_ptr<SoftwareWindowRenderer> SoftwareWindowRenderer::Adopt(std::unique_ptr<GameWindow> window) {
    // The surface must not be an OpenGL texture in disguise (SDL's default where there is OpenGL),
    // and SDL's renderer must be gone before the surface is taken.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    if (SDL_Renderer* sdl = window->TakeRenderer(); sdl != nullptr) {
        SDL_DestroyRenderer(sdl);
    }
    SDL_Surface* surface = Surface(window->window());
    if (surface == nullptr || surface->w <= 0 || surface->h <= 0) {
        log::Error("window: no surface to draw on: ", SDL_GetError());
        return nullptr;
    }
    std::unique_ptr<SoftwareWindowRenderer> self(
        new SoftwareWindowRenderer(std::move(window), surface->w, surface->h));
    log::Info("window: ", surface->w, "x", surface->h, " pixels, drawn by the game's own rasteriser");
    return self;
}

SoftwareWindowRenderer::SoftwareWindowRenderer(std::unique_ptr<GameWindow> window, int width, int height)
    : SoftwareRenderer(width, height), m_window(std::move(window)) {}

SoftwareWindowRenderer::~SoftwareWindowRenderer() = default;

uint32_t SoftwareWindowRenderer::WindowId() const {
    return SDL_GetWindowID(m_window->window());
}

void SoftwareWindowRenderer::BeginFrame(Color clear) {
    if (SDL_Surface* surface = Surface(m_window->window()); surface != nullptr) {
        Resize(surface->w, surface->h);
    }
    if (m_window->TakeUncovered()) {
        record().ShowNext();
        m_showAll = true;
    }
    SoftwareRenderer::BeginFrame(clear);
}

void SoftwareWindowRenderer::EndFrame() {
    SoftwareRenderer::EndFrame();
    if (record().SameAsShown()) {
        return; // the screen shows this frame already
    }
    SDL_Surface* surface = Surface(m_window->window());
    if (surface == nullptr) {
        log::Warning("window: no surface: ", SDL_GetError());
        m_showAll = true;
        return;
    }
    if (surface->w != frame().Width() || surface->h != frame().Height()) {
        m_showAll = true; // resized while drawing: the next frame has the new size
        return;
    }
    FindChangedBands();
    Send(surface);
}

void SoftwareWindowRenderer::FindChangedBands() {
    const int w = frame().Width();
    const int h = frame().Height();
    m_bands.clear();
    if (m_showAll || m_shownWidth != w || m_shownHeight != h) {
        m_shown.assign(frame().Pixels().begin(), frame().Pixels().end());
        m_shownWidth = w;
        m_shownHeight = h;
        m_showAll = false;
        m_bands.push_back({0, 0, w, h});
        return;
    }
    const size_t rowBytes = static_cast<size_t>(w) * 4;
    auto shownRow = [&](int y) { return m_shown.data() + static_cast<size_t>(y) * static_cast<size_t>(w); };
    for (int y = 0; y < h;) {
        if (std::memcmp(frame().Row(y), shownRow(y), rowBytes) == 0) {
            ++y;
            continue;
        }
        SDL_Rect band{w, y, 0, 0};
        int right = 0;
        int lastChanged = y;
        for (; y < h && y - lastChanged <= kBandGap; ++y) {
            const uint32_t* now = frame().Row(y);
            uint32_t* was = shownRow(y);
            // Eight pixels a step to the first and the last that differ.
            int x0 = 0;
            while (x0 + 8 <= w && std::memcmp(now + x0, was + x0, 32) == 0) {
                x0 += 8;
            }
            while (x0 < w && now[x0] == was[x0]) {
                ++x0;
            }
            if (x0 == w) {
                continue;
            }
            int x1 = w;
            while (x1 - 8 > x0 && std::memcmp(now + x1 - 8, was + x1 - 8, 32) == 0) {
                x1 -= 8;
            }
            while (now[x1 - 1] == was[x1 - 1]) {
                --x1;
            }
            std::memcpy(was + x0, now + x0, static_cast<size_t>(x1 - x0) * 4);
            band.x = std::min(band.x, x0);
            right = std::max(right, x1);
            lastChanged = y;
        }
        band.w = right - band.x;
        band.h = lastChanged + 1 - band.y;
        m_bands.push_back(band);
    }
}

void SoftwareWindowRenderer::Send(SDL_Surface* surface) {
    if (m_bands.empty()) {
        return;
    }
    const bool locked = SDL_MUSTLOCK(surface) && SDL_LockSurface(surface) == 0;
    const int bytesPerPixel = surface->format->BytesPerPixel;
    const int width = frame().Width();
    for (const SDL_Rect& band : m_bands) {
        // The frame is opaque, so its premultiplied pixels are plain R, G, B, A bytes.
        const uint32_t* from = frame().Row(band.y) + band.x;
        auto* to = static_cast<uint8_t*>(surface->pixels) + static_cast<ptrdiff_t>(band.y) * surface->pitch +
                   static_cast<ptrdiff_t>(band.x) * bytesPerPixel;
        SDL_ConvertPixels(band.w, band.h, SDL_PIXELFORMAT_RGBA32, from, width * 4, surface->format->format, to,
                          surface->pitch);
        m_sentPixels += static_cast<int64_t>(band.w) * band.h;
    }
    if (locked) {
        SDL_UnlockSurface(surface);
    }
    if (SDL_UpdateWindowSurfaceRects(m_window->window(), m_bands.data(), static_cast<int>(m_bands.size())) != 0) {
        log::Warning("window: frame not shown: ", SDL_GetError());
        m_showAll = true;
    }
}

} // namespace kast
