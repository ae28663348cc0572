/*
 * Pairs an SDL surface in memory with a software renderer that draws into it. Create builds both,
 * the base class does the drawing, and FinishFrame completes the surface's pixels.
 */
#include "platform/render/sdl_surface_renderer.h"

#include "platform/core/log.h"

#include <SDL.h>

namespace kast {

std::unique_ptr<SdlSurfaceRenderer> SdlSurfaceRenderer::Create(int width, int height) {
    if (width <= 0 || height <= 0) {
        log::Error("offscreen renderer: size ", width, "x", height, " is not drawable");
        return nullptr;
    }
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_RGBA32);
    if (surface == nullptr) {
        log::Error("offscreen renderer: no ", width, "x", height, " surface: ", SDL_GetError());
        return nullptr;
    }
    std::unique_ptr<SdlSurfaceRenderer> renderer(new SdlSurfaceRenderer());
    // Stored before Attach, so that the destructor frees the surface if Attach fails.
    renderer->m_surface = surface;
    if (!renderer->Attach(SDL_CreateSoftwareRenderer(surface))) {
        log::Error("offscreen renderer: software renderer failed: ", SDL_GetError());
        return nullptr;
    }
    return renderer;
}

SdlSurfaceRenderer::~SdlSurfaceRenderer() {
    // The renderer draws into the surface's memory, so it has to go before the surface is freed.
    DestroyRenderer();
    if (m_surface != nullptr) {
        SDL_FreeSurface(m_surface);
    }
}

void SdlSurfaceRenderer::FinishFrame() {
    // The software renderer queues its commands; after this the surface holds the whole frame.
    SDL_RenderFlush(Sdl());
}

} // namespace kast
