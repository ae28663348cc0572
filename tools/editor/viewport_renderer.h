#pragma once

#include "platform/render/sdl_renderer.h"

#include <memory>

struct SDL_Renderer;
struct SDL_Texture;
struct SDL_Window;

namespace kast::editor {

// The editor's window renderer. The game draws through it exactly as it draws in its own window,
// but into a texture the size of the editor's level view, which the panels then show; the panels
// draw on the same SDL renderer straight into the window.
class ViewportRenderer final : public SdlRenderer {
public:
    // A renderer for `window`, accelerated where there is a GPU, else SDL's software one.
    static std::unique_ptr<ViewportRenderer> Create(SDL_Window* window);
    ~ViewportRenderer() override;

    SDL_Renderer* sdl() const { return Sdl(); }
    // The level view's size in pixels; the texture follows it.
    void SetViewSize(int width, int height);
    SDL_Texture* texture() const { return m_target; }

    // The last drawn level view, read back (for screenshots of the view alone).
    PixelBuffer ReadPixels() override;
    // The whole window as drawn so far this frame (panels included); call before presenting.
    PixelBuffer ReadWindow();

protected:
    void PrepareFrame() override;
    void FinishFrame() override;

private:
    ViewportRenderer() = default;
    SDL_Texture* m_target = nullptr;
    int m_targetWidth = 0;
    int m_targetHeight = 0;
};

} // namespace kast::editor
