#include "platform/render/software_window_renderer.h"

#include "platform/core/log.h"
#include "platform/render/game_window.h"

#include <SDL.h>

namespace kast {

std::unique_ptr<SoftwareWindowRenderer> SoftwareWindowRenderer::Adopt(std::unique_ptr<GameWindow> window) {
    int w = 0;
    int h = 0;
    SDL_GetRendererOutputSize(window->renderer(), &w, &h);
    if (w <= 0 || h <= 0) {
        log::Error("window: no drawable size");
        return nullptr;
    }
    std::unique_ptr<SoftwareWindowRenderer> self(new SoftwareWindowRenderer(std::move(window), w, h));
    log::Info("window: ", w, "x", h, " pixels, drawn by the game's own rasteriser");
    return self;
}

SoftwareWindowRenderer::SoftwareWindowRenderer(std::unique_ptr<GameWindow> window, int width, int height)
    : SoftwareRenderer(width, height), m_window(std::move(window)) {}

SoftwareWindowRenderer::~SoftwareWindowRenderer() {
    if (m_texture != nullptr) {
        SDL_DestroyTexture(m_texture);
    }
}

uint32_t SoftwareWindowRenderer::WindowId() const {
    return SDL_GetWindowID(m_window->window());
}

void SoftwareWindowRenderer::OutputSize(int& width, int& height) const {
    width = 0;
    height = 0;
    SDL_GetRendererOutputSize(m_window->renderer(), &width, &height);
}

void SoftwareWindowRenderer::BeginFrame(Color clear) {
    int w = 0;
    int h = 0;
    OutputSize(w, h);
    if (w > 0 && h > 0) {
        Resize(w, h);
    }
    if (m_window->TakeDeviceLost() && m_texture != nullptr) {
        SDL_DestroyTexture(m_texture);
        m_texture = nullptr;
    }
    if (m_window->TakeUncovered()) {
        record().ShowNext();
    }
    SoftwareRenderer::BeginFrame(clear);
}

void SoftwareWindowRenderer::EndFrame() {
    SoftwareRenderer::EndFrame();
    if (record().SameAsShown()) {
        return; // the screen shows this frame already
    }
    SDL_Renderer* sdl = m_window->renderer();
    const int w = frame().Width();
    const int h = frame().Height();
    if (m_texture == nullptr || m_textureWidth != w || m_textureHeight != h) {
        if (m_texture != nullptr) {
            SDL_DestroyTexture(m_texture);
        }
        // The raster's pixels are R, G, B, A bytes; the frame is opaque, so premultiplied is plain.
        m_texture = SDL_CreateTexture(sdl, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STREAMING, w, h);
        m_textureWidth = w;
        m_textureHeight = h;
        if (m_texture == nullptr) {
            log::Error("window: no frame texture: ", SDL_GetError());
            return;
        }
        SDL_SetTextureBlendMode(m_texture, SDL_BLENDMODE_NONE);
    }
    SDL_UpdateTexture(m_texture, nullptr, frame().Pixels().data(), w * 4);
    SDL_RenderCopy(sdl, m_texture, nullptr, nullptr);
    SDL_RenderPresent(sdl);
}

} // namespace kast
