#include "platform/render/renderer.h"

#include "platform/render/null_renderer.h"
#include "platform/render/sdl_surface_renderer.h"
#include "platform/render/sdl_window_renderer.h"

namespace kast {

std::unique_ptr<Renderer> CreateRenderer(RendererKind kind, int width, int height, const std::string& title) {
    switch (kind) {
    case RendererKind::Window:
        return SdlWindowRenderer::Create(width, height, title);
    case RendererKind::Surface:
        return SdlSurfaceRenderer::Create(width, height);
    case RendererKind::Null:
        return std::make_unique<NullRenderer>(width, height);
    }
    return nullptr;
}

} // namespace kast
