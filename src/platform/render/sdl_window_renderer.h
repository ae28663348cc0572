#pragma once

#include "platform/render/sdl_renderer.h"

#include <memory>
#include <string>

struct SDL_Texture;
struct SDL_Window;

namespace kast {

class GameWindow;

// The game's window drawn with SDL's renderer, on the GPU (see GameWindow). Each frame is drawn
// into an offscreen texture of the window's real pixel size and copied to the window at EndFrame,
// so the finished frame can still be read back (screen captures) after it is shown.
class SdlWindowRenderer final : public SdlRenderer {
public:
    // `width` x `height` in screen points. Starts the SDL video subsystem if needed; nullptr, after
    // logging why, when there is no display or no renderer.
    static std::unique_ptr<SdlWindowRenderer> Create(int width, int height, const std::string& title);
    // Draws in a window opened already.
    static std::unique_ptr<SdlWindowRenderer> Adopt(std::unique_ptr<GameWindow> window);
    ~SdlWindowRenderer() override;

    SDL_Window* Window() const;
    uint32_t WindowId() const override;
    // Real pixels per window point (2 on many high-DPI screens). Pointer events arrive in points;
    // multiply by this to get the pixels everything here is drawn in.
    float PixelsPerPoint() const;

    PixelBuffer ReadPixels() override;

protected:
    void PrepareFrame() override;
    void FinishFrame() override;
    SDL_Texture* FrameTarget() const override { return m_frame; }

private:
    SdlWindowRenderer() = default;
    // Makes (or remakes, after a resize or a lost device) the frame texture; false leaves frames
    // drawn straight to the window.
    bool MakeFrameTexture(int width, int height);

    std::unique_ptr<GameWindow> m_window;
    SDL_Texture* m_frame = nullptr;
    bool m_inFrame = false;
};

} // namespace kast
