#include "platform/render/sdl_window_renderer.h"

#include "platform/core/log.h"

#include <SDL.h>

namespace kast {

std::unique_ptr<SdlWindowRenderer> SdlWindowRenderer::Create(int width, int height,
                                                             const std::string& title) {
    if (width <= 0 || height <= 0) {
        log::Error("window: size ", width, "x", height, " is not drawable");
        return nullptr;
    }
    std::unique_ptr<SdlWindowRenderer> self(new SdlWindowRenderer());
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        log::Error("window: no video: ", SDL_GetError());
        return nullptr;
    }
    self->m_videoStarted = true;
    self->m_window = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width,
                                      height, SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (self->m_window == nullptr) {
        log::Error("window: cannot open: ", SDL_GetError());
        return nullptr;
    }
    SDL_Renderer* renderer =
        SDL_CreateRenderer(self->m_window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
    if (renderer == nullptr) {
        log::Warning("window: no accelerated renderer (", SDL_GetError(), "), drawing in software");
        renderer = SDL_CreateRenderer(self->m_window, -1, SDL_RENDERER_SOFTWARE | SDL_RENDERER_PRESENTVSYNC);
    }
    if (renderer == nullptr) {
        renderer = SDL_CreateRenderer(self->m_window, -1, SDL_RENDERER_SOFTWARE);
    }
    if (!self->Attach(renderer)) {
        log::Error("window: no renderer: ", SDL_GetError());
        return nullptr;
    }
    if (!self->MakeFrameTexture(self->Width(), self->Height())) {
        log::Warning("window: renderer '", self->Name(),
                     "' has no offscreen targets; frames can only be read back before they are shown");
    }
    SDL_AddEventWatch(&SdlWindowRenderer::WatchEvents, self.get());
    log::Info("window: ", self->Width(), "x", self->Height(), " pixels, renderer '", self->Name(), "'");
    return self;
}

SdlWindowRenderer::~SdlWindowRenderer() {
    SDL_DelEventWatch(&SdlWindowRenderer::WatchEvents, this);
    if (m_frame != nullptr) {
        SDL_DestroyTexture(m_frame);
        m_frame = nullptr;
    }
    DestroyRenderer();
    if (m_window != nullptr) {
        SDL_DestroyWindow(m_window);
    }
    if (m_videoStarted) {
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }
}

int SdlWindowRenderer::WatchEvents(void* self, SDL_Event* event) {
    // Called on whichever thread pumps events; only flags what the next frame must do.
    auto* renderer = static_cast<SdlWindowRenderer*>(self);
    if (event->type == SDL_RENDER_DEVICE_RESET || event->type == SDL_RENDER_TARGETS_RESET) {
        renderer->m_deviceLost = true;
    } else if (event->type == SDL_WINDOWEVENT) {
        switch (event->window.event) {
        case SDL_WINDOWEVENT_SHOWN:
        case SDL_WINDOWEVENT_EXPOSED:
        case SDL_WINDOWEVENT_RESTORED:
        case SDL_WINDOWEVENT_MAXIMIZED:
        case SDL_WINDOWEVENT_SIZE_CHANGED:
            renderer->m_uncovered = true;
            break;
        default:
            break;
        }
    }
    return 1;
}

float SdlWindowRenderer::PixelsPerPoint() const {
    int points = 0;
    int unused = 0;
    SDL_GetWindowSize(m_window, &points, &unused);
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
    SDL_SetTextureBlendMode(m_frame, SDL_BLENDMODE_NONE);
    return true;
}

void SdlWindowRenderer::PrepareFrame() {
    SDL_SetRenderTarget(Sdl(), nullptr);
    int w = 0;
    int h = 0;
    SDL_GetRendererOutputSize(Sdl(), &w, &h);
    bool lost = m_deviceLost.exchange(false);
    if (lost) {
        DropTextures();
    }
    if (m_uncovered.exchange(false)) {
        ShowNextFrame();
    }
    bool hadTarget = m_frame != nullptr;
    if (lost || w != Width() || h != Height()) {
        SetSize(w, h);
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
        SDL_RenderSetClipRect(Sdl(), nullptr);
        if (SDL_RenderCopy(Sdl(), m_frame, nullptr, nullptr) != 0) {
            ReportSdlError("showing the frame");
        }
    }
    SDL_RenderPresent(Sdl());
}

PixelBuffer SdlWindowRenderer::ReadPixels() {
    Flush();
    if (m_frame == nullptr || m_inFrame) {
        return ReadTarget();
    }
    SDL_SetRenderTarget(Sdl(), m_frame);
    PixelBuffer pixels = ReadTarget();
    SDL_SetRenderTarget(Sdl(), nullptr);
    return pixels;
}

} // namespace kast
