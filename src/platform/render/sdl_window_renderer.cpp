/*
 * Draws frames for a window, by way of a texture of its own where the renderer allows it.
 * PrepareFrame follows size changes and lost devices and makes that texture the target;
 * FinishFrame copies it to the window and presents. If the texture cannot be made or used, drawing
 * goes straight to the window.
 */
#include "platform/render/sdl_window_renderer.h"

#include "platform/core/log.h"
#include "platform/render/game_window.h"

#include <SDL.h>

namespace kast {

std::unique_ptr<SdlWindowRenderer> SdlWindowRenderer::Create(int width, int height,
                                                             const std::string& title) {
    auto window = std::make_unique<GameWindow>();
    if (!window->Open(width, height, title)) {
        return nullptr;
    }
    return Adopt(std::move(window));
}

std::unique_ptr<SdlWindowRenderer> SdlWindowRenderer::Adopt(std::unique_ptr<GameWindow> window) {
    std::unique_ptr<SdlWindowRenderer> self(new SdlWindowRenderer());
    self->m_window = std::move(window);
    if (!self->Attach(self->m_window->TakeRenderer())) {
        log::Error("window: no renderer: ", SDL_GetError());
        return nullptr;
    }
    if (!self->MakeFrameTexture(self->Width(), self->Height())) {
        log::Warning("window: renderer '", self->Name(),
                     "' has no offscreen targets; frames can only be read back before they are shown");
    }
    log::Info("window: ", self->Width(), "x", self->Height(), " pixels, renderer '", self->Name(), "'");
    return self;
}

SdlWindowRenderer::~SdlWindowRenderer() {
    // The texture belongs to the renderer, so it is destroyed while the renderer still exists.
    if (m_frame != nullptr) {
        SDL_DestroyTexture(m_frame);
        m_frame = nullptr;
    }
    DestroyRenderer(); // before the window it draws to
    m_window.reset();
}

SDL_Window* SdlWindowRenderer::Window() const {
    return m_window->window();
}

uint32_t SdlWindowRenderer::WindowId() const {
    return SDL_GetWindowID(m_window->window());
}

float SdlWindowRenderer::PixelsPerPoint() const {
    int points = 0;
    int unused = 0;
    SDL_GetWindowSize(m_window->window(), &points, &unused);
    // A window 1440 points wide with 2880 pixels gives 2; a reported width of 0 gives 1 rather
    // than a division by zero.
    return points > 0 ? static_cast<float>(Width()) / static_cast<float>(points) : 1.0f;
}

bool SdlWindowRenderer::MakeFrameTexture(int width, int height) {
    if (m_frame != nullptr) {
        SDL_DestroyTexture(m_frame);
        m_frame = nullptr;
    }
    if (width <= 0 || height <= 0 || !SDL_RenderTargetSupported(Sdl())) {
        return false;
    }
    m_frame = SDL_CreateTexture(Sdl(), SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, width, height);
    if (m_frame == nullptr) {
        ReportSdlError("making the frame texture");
        return false;
    }
    // The finished frame replaces the window's pixels, whatever alpha it holds.
    SDL_SetTextureBlendMode(m_frame, SDL_BLENDMODE_NONE);
    return true;
}

void SdlWindowRenderer::PrepareFrame() {
    // With a texture as target, SDL reports that texture's size as the output size. After a
    // skipped frame m_frame is still the target, so it is unset before measuring.
    SDL_SetRenderTarget(Sdl(), nullptr);
    int w = 0;
    int h = 0;
    SDL_GetRendererOutputSize(Sdl(), &w, &h);
    bool lost = m_window->TakeDeviceLost();
    if (lost) {
        DropTextures();
    }
    if (m_window->TakeUncovered()) {
        ShowNextFrame();
    }
    bool hadTarget = m_frame != nullptr;
    if (lost || w != Width() || h != Height()) {
        SetSize(w, h);
        // A renderer that had no frame texture is not tried again on a resize, only after a lost
        // device.
        if (hadTarget || lost) {
            MakeFrameTexture(w, h);
        }
    }
    if (m_frame != nullptr && SDL_SetRenderTarget(Sdl(), m_frame) != 0) {
        ReportSdlError("drawing into the frame texture");
        SDL_DestroyTexture(m_frame);
        m_frame = nullptr;
    }
    m_inFrame = true;
}

void SdlWindowRenderer::FinishFrame() {
    m_inFrame = false;
    if (m_frame != nullptr) {
        SDL_SetRenderTarget(Sdl(), nullptr);
        // A clip left on the window would cut the copy of the frame.
        SDL_RenderSetClipRect(Sdl(), nullptr);
        if (SDL_RenderCopy(Sdl(), m_frame, nullptr, nullptr) != 0) {
            ReportSdlError("showing the frame");
        }
    }
    SDL_RenderPresent(Sdl());
}

PixelBuffer SdlWindowRenderer::ReadPixels() {
    Flush();
    // During a frame the target is already the right one. A skipped frame never reaches
    // FinishFrame, so m_inFrame stays true and m_frame, still the target, holds the last picture
    // shown.
    if (m_frame == nullptr || m_inFrame) {
        return ReadTarget();
    }
    SDL_SetRenderTarget(Sdl(), m_frame);
    PixelBuffer pixels = ReadTarget();
    SDL_SetRenderTarget(Sdl(), nullptr);
    return pixels;
}

} // namespace kast
