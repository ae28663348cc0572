/*
 * Draws the game into an off-screen texture for the editor's panels to show, while the same SDL
 * renderer also serves the window. Create attaches a renderer before SetViewSize makes the first
 * texture from it. PrepareFrame points the renderer at the texture and FinishFrame hands it back
 * to the window, so drawing done between frames lands in the window. The read-back methods choose
 * their target and size in the same way before calling ReadTarget.
 */
#include "editor/viewport_renderer.h"

#include "platform/core/log.h"

#include <SDL.h>

#include <algorithm>

namespace kast::editor {

std::unique_ptr<ViewportRenderer> ViewportRenderer::Create(SDL_Window* window) {
    std::unique_ptr<ViewportRenderer> self(new ViewportRenderer());
    SDL_Renderer* renderer =
        SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_TARGETTEXTURE | SDL_RENDERER_PRESENTVSYNC);
    if (renderer == nullptr) {
        log::Warning("editor: no accelerated renderer (", SDL_GetError(), "), drawing in software");
        renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE | SDL_RENDERER_TARGETTEXTURE);
    }
    if (!self->Attach(renderer)) {
        log::Error("editor: no renderer: ", SDL_GetError());
        return nullptr;
    }
    self->SetViewSize(16, 16);
    return self;
}

ViewportRenderer::~ViewportRenderer() {
    if (m_target != nullptr) {
        SDL_DestroyTexture(m_target);
    }
    DestroyRenderer();
}

void ViewportRenderer::SetViewSize(int width, int height) {
    // A panel may shrink to nothing; 0 by 300 becomes 16 by 300.
    width = std::max(16, width);
    height = std::max(16, height);
    if (m_target != nullptr && width == m_targetWidth && height == m_targetHeight) {
        return;
    }
    if (m_target != nullptr) {
        SDL_DestroyTexture(m_target);
    }
    m_target = SDL_CreateTexture(Sdl(), SDL_PIXELFORMAT_RGBA8888, SDL_TEXTUREACCESS_TARGET, width, height);
    if (m_target == nullptr) {
        ReportSdlError("making the level view's texture");
    }
    m_targetWidth = width;
    m_targetHeight = height;
    SetSize(width, height);
}

void ViewportRenderer::PrepareFrame() {
    SDL_SetRenderTarget(Sdl(), m_target);
    SetSize(m_targetWidth, m_targetHeight);
}

void ViewportRenderer::FinishFrame() { SDL_SetRenderTarget(Sdl(), nullptr); }

PixelBuffer ViewportRenderer::ReadPixels() {
    SDL_SetRenderTarget(Sdl(), m_target);
    SetSize(m_targetWidth, m_targetHeight);
    PixelBuffer out = ReadTarget();
    SDL_SetRenderTarget(Sdl(), nullptr);
    return out;
}

PixelBuffer ViewportRenderer::ReadWindow() {
    int w = 0;
    int h = 0;
    // A null target is the window itself, so the size asked for next is the window's, not the
    // texture's.
    SDL_SetRenderTarget(Sdl(), nullptr);
    SDL_GetRendererOutputSize(Sdl(), &w, &h);
    SetSize(w, h);
    PixelBuffer out = ReadTarget();
    SetSize(m_targetWidth, m_targetHeight);
    return out;
}

} // namespace kast::editor
