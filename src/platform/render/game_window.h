#pragma once

#include <atomic>
#include <string>

struct SDL_Renderer;
struct SDL_Window;
union SDL_Event;

namespace kast {

// The game's window and the SDL renderer that shows it: resizable, high-DPI aware, drawn with the
// GPU where there is one and in software where not, presented in step with the display. It also
// hears, on whatever thread pumps events, when the window is uncovered or resized (the next frame
// must be shown whatever it holds) and when the device lost its textures.
class GameWindow {
public:
    GameWindow() = default;
    ~GameWindow();
    GameWindow(const GameWindow&) = delete;
    GameWindow& operator=(const GameWindow&) = delete;

    // `width` x `height` in screen points. Starts the SDL video subsystem if needed; false, after
    // logging why, when there is no display or no renderer.
    bool Open(int width, int height, const std::string& title);

    SDL_Window* window() const { return m_window; }
    SDL_Renderer* renderer() const { return m_renderer; }
    // The renderer draws on the processor: SDL's own, or an OpenGL that is software underneath (a
    // virtual display's llvmpipe), slower at blending than the game's own rasteriser.
    bool software() const { return m_software; }
    // The renderer was made elsewhere; the owner destroys it before the window goes.
    SDL_Renderer* TakeRenderer();

    // Flags raised by window events since they were last taken.
    bool TakeUncovered() { return m_uncovered.exchange(false); }
    bool TakeDeviceLost() { return m_deviceLost.exchange(false); }

private:
    static int WatchEvents(void* self, SDL_Event* event);

    SDL_Window* m_window = nullptr;
    SDL_Renderer* m_renderer = nullptr;
    bool m_videoStarted = false;
    bool m_watching = false;
    bool m_software = false;
    std::atomic<bool> m_uncovered{false};
    std::atomic<bool> m_deviceLost{false};
};

} // namespace kast
