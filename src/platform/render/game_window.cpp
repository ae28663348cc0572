/*
 * Opens an SDL window with the best renderer it can get, and turns SDL events into two atomic
 * flags that the owner takes and clears. Open records each step as it succeeds, so the destructor
 * can undo a partial start as well as a full one.
 */
#include "platform/render/game_window.h"

#include "platform/core/log.h"

#include <SDL.h>
#include <algorithm>
#include <cctype>
#include <cstring>
#include <string>

namespace kast {

namespace {
// Whether SDL's renderer rasterises on the processor: its own software one, or an OpenGL whose
// driver is a software rasteriser.
bool DrawsInSoftware(SDL_Renderer* renderer) {
    SDL_RendererInfo info{};
    if (SDL_GetRendererInfo(renderer, &info) != 0) {
        return false;
    }
    if ((info.flags & SDL_RENDERER_SOFTWARE) != 0) {
        return true;
    }
    // Six characters are compared, so "opengles2" passes as well as "opengl". Other backends count
    // as hardware.
    if (info.name == nullptr || std::strncmp(info.name, "opengl", 6) != 0) {
        return false;
    }
    using GetString = const unsigned char* (*)(unsigned int);
    // Looked up at run time, which needs a current GL context; Open asks right after creating the
    // renderer.
    auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
    const unsigned char* name = getString != nullptr ? getString(0x1F01) : nullptr; // GL_RENDERER
    if (name == nullptr) {
        return false;
    }
    // Lowercased so the names below match in whatever case the driver reports them.
    std::string lower(reinterpret_cast<const char*>(name));
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return std::tolower(c); });
    for (const char* software : {"llvmpipe", "softpipe", "software", "swrast", "swiftshader"}) {
        if (lower.find(software) != std::string::npos) {
            return true;
        }
    }
    return false;
}
} // namespace

GameWindow::~GameWindow() {
    // The watch goes first, because its callback writes to this object. The renderer then goes
    // before the window it draws to, and video last.
    if (m_watching) {
        SDL_DelEventWatch(&GameWindow::WatchEvents, this);
    }
    if (m_renderer != nullptr) {
        SDL_DestroyRenderer(m_renderer);
    }
    if (m_window != nullptr) {
        SDL_DestroyWindow(m_window);
    }
    if (m_videoStarted) {
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }
}

bool GameWindow::Open(int width, int height, const std::string& title) {
    if (width <= 0 || height <= 0) {
        log::Error("window: size ", width, "x", height, " is not drawable");
        return false;
    }
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        log::Error("window: no video: ", SDL_GetError());
        return false;
    }
    // Set before anything else can fail, so the destructor balances the SDL_InitSubSystem call
    // even when Open returns false.
    m_videoStarted = true;
    m_window = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height,
                                SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (m_window == nullptr) {
        log::Error("window: cannot open: ", SDL_GetError());
        return false;
    }
    // Small enough for a desktop corner, large enough for the panels to stay readable.
    SDL_SetWindowMinimumSize(m_window, 240, 320);
    // Three tries, each asking for less: accelerated with vsync, software with vsync, then
    // software without it. Only when all three fail does Open give up.
    m_renderer = SDL_CreateRenderer(m_window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
    if (m_renderer == nullptr) {
        log::Warning("window: no accelerated renderer (", SDL_GetError(), "), drawing in software");
        m_renderer = SDL_CreateRenderer(m_window, -1, SDL_RENDERER_SOFTWARE | SDL_RENDERER_PRESENTVSYNC);
    }
    if (m_renderer == nullptr) {
        m_renderer = SDL_CreateRenderer(m_window, -1, SDL_RENDERER_SOFTWARE);
    }
    if (m_renderer == nullptr) {
        log::Error("window: no renderer: ", SDL_GetError());
        return false;
    }
    m_software = DrawsInSoftware(m_renderer);
    SDL_AddEventWatch(&GameWindow::WatchEvents, this);
    m_watching = true;
    return true;
}

SDL_Renderer* GameWindow::TakeRenderer() {
    SDL_Renderer* r = m_renderer;
    // Cleared so the destructor does not destroy a renderer that now belongs to the caller.
    m_renderer = nullptr;
    return r;
}

// Static because SDL takes a plain function pointer; `self` is the window passed to
// SDL_AddEventWatch. It may run on another thread, so it only raises the atomic flags and leaves
// the work to whoever takes them.
int GameWindow::WatchEvents(void* self, SDL_Event* event) {
    auto* window = static_cast<GameWindow*>(self);
    // A targets reset loses only the contents of render targets, a device reset the textures too;
    // both raise the same flag.
    if (event->type == SDL_RENDER_DEVICE_RESET || event->type == SDL_RENDER_TARGETS_RESET) {
        window->m_deviceLost = true;
    } else if (event->type == SDL_WINDOWEVENT) {
        switch (event->window.event) {
        case SDL_WINDOWEVENT_SHOWN:
        case SDL_WINDOWEVENT_EXPOSED:
        case SDL_WINDOWEVENT_RESTORED:
        case SDL_WINDOWEVENT_MAXIMIZED:
        case SDL_WINDOWEVENT_SIZE_CHANGED:
            window->m_uncovered = true;
            break;
        default:
            break;
        }
    }
    // SDL ignores what an event watch returns, so the event reaches the queue either way.
    return 1;
}

} // namespace kast
