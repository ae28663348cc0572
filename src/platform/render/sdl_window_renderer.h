#pragma once

#include "platform/render/sdl_renderer.h"

#include <atomic>
#include <memory>
#include <string>

struct SDL_Texture;
struct SDL_Window;
union SDL_Event;

namespace kast {

// The game's window: resizable, high-DPI aware, drawn with the GPU where there is one and with
// SDL's software renderer where not, presented in step with the display. Each frame is drawn into
// an offscreen texture of the window's real pixel size and copied to the window at EndFrame, so
// the finished frame can still be read back (screen captures) after it is shown.
class SdlWindowRenderer final : public SdlRenderer {
public:
    // `width` x `height` in screen points. Starts the SDL video subsystem if needed; nullptr, after
    // logging why, when there is no display or no renderer.
    static std::unique_ptr<SdlWindowRenderer> Create(int width, int height, const std::string& title);
    ~SdlWindowRenderer() override;

    SDL_Window* Window() const { return m_window; }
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
    static int WatchEvents(void* self, SDL_Event* event);

    SDL_Window* m_window = nullptr;
    SDL_Texture* m_frame = nullptr;
    bool m_videoStarted = false;
    bool m_inFrame = false;
    std::atomic<bool> m_deviceLost{false};
    std::atomic<bool> m_uncovered{false}; // the window was shown, uncovered or resized: show a frame
};

} // namespace kast
