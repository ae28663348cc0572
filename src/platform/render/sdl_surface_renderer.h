#pragma once

#include "platform/render/sdl_renderer.h"

#include <memory>

struct SDL_Surface;

namespace kast {

// Draws into an offscreen RGBA surface with SDL's software renderer: screenshots and headless
// checks of the picture, with no display and no video subsystem needed.
class SdlSurfaceRenderer final : public SdlRenderer {
public:
    // nullptr, after logging why, when the size is not positive or SDL cannot make the surface.
    static std::unique_ptr<SdlSurfaceRenderer> Create(int width, int height);
    ~SdlSurfaceRenderer() override;

    std::string Name() const override { return "surface"; }

protected:
    void FinishFrame() override;

private:
    SdlSurfaceRenderer() = default;

    SDL_Surface* m_surface = nullptr;
};

} // namespace kast
