#pragma once

#include "platform/render/software_renderer.h"

#include <SDL_rect.h>

#include <memory>
#include <string>
#include <vector>

struct SDL_Surface;

namespace kast {

class GameWindow;

// The game's window drawn by the game's own rasteriser, where SDL's renderer would draw on the
// processor anyway (SDL's software renderer, or an OpenGL that is llvmpipe underneath, as on a
// virtual display): blended triangles cost a few nanoseconds a pixel here and tens there. Each
// frame is drawn in memory and only the bands of it that differ from the frame on the screen are
// copied into the window's own surface and sent to the display: a menu whose hero breathes sends
// the hero, not the screen. No SDL renderer sits in between (through OpenGL in software, it would
// take a dozen threads to copy the whole frame each time).
class SoftwareWindowRenderer final : public SoftwareRenderer {
public:
    // Draws in a window opened already, whose SDL renderer it closes to draw on the window's
    // surface instead; nullptr, after logging why, when the window has no surface.
    static std::unique_ptr<SoftwareWindowRenderer> Adopt(std::unique_ptr<GameWindow> window);
    ~SoftwareWindowRenderer() override;

    std::string Name() const override { return "software window"; }
    uint32_t WindowId() const override;

    void BeginFrame(Color clear) override;
    void EndFrame() override;

    // Pixels sent to the display since the window opened, for tests of what a still frame costs.
    int64_t SentPixels() const { return m_sentPixels; }

private:
    SoftwareWindowRenderer(std::unique_ptr<GameWindow> window, int width, int height);
    // Finds the bands of the frame that differ from the one shown (all of it after a resize or an
    // uncovering) into m_bands.
    void FindChangedBands();
    // Copies the bands onto `surface` and sends them to the display.
    void Send(SDL_Surface* surface);

    std::unique_ptr<GameWindow> m_window;
    std::vector<uint32_t> m_shown; // the frame on the screen, as the raster holds it
    int m_shownWidth = 0;
    int m_shownHeight = 0;
    bool m_showAll = true;
    std::vector<SDL_Rect> m_bands;
    int64_t m_sentPixels = 0;
};

} // namespace kast
