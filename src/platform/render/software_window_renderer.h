#pragma once

#include "platform/render/software_renderer.h"

#include <memory>
#include <string>

struct SDL_Renderer;
struct SDL_Texture;

namespace kast {

class GameWindow;

// The game's window drawn by the game's own rasteriser, where SDL's renderer would draw on the
// processor anyway (SDL's software renderer, or an OpenGL that is llvmpipe underneath, as on a
// virtual display): blended triangles cost a few nanoseconds a pixel here and tens there. Each
// frame is drawn in memory and, when it differs from the one on the screen, copied into a
// streaming texture and shown.
class SoftwareWindowRenderer final : public SoftwareRenderer {
public:
    // Draws in a window opened already, whose renderer only shows the finished frames.
    static std::unique_ptr<SoftwareWindowRenderer> Adopt(std::unique_ptr<GameWindow> window);
    ~SoftwareWindowRenderer() override;

    std::string Name() const override { return "software window"; }
    uint32_t WindowId() const override;

    void BeginFrame(Color clear) override;
    void EndFrame() override;

private:
    SoftwareWindowRenderer(std::unique_ptr<GameWindow> window, int width, int height);
    // The window's drawable size in real pixels.
    void OutputSize(int& width, int& height) const;

    std::unique_ptr<GameWindow> m_window;
    SDL_Texture* m_texture = nullptr;
    int m_textureWidth = 0;
    int m_textureHeight = 0;
};

} // namespace kast
