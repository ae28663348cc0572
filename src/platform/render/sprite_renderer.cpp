/*
 * Draws a named vector sprite through one matrix that takes the sprite's authored box to target
 * pixels. Draw and DrawKey both get that matrix from ToPixels, so the key is hashed from the same
 * placement the drawing uses. DrawSize feeds the matrix and the world bounds alike.
 */
#include "platform/render/sprite_renderer.h"

#include "platform/core/fields.h"
#include "platform/core/scene_object.h"
#include "platform/render/camera.h"
#include "platform/render/draw_hash.h"
#include "platform/render/renderer.h"
#include "platform/render/shape_paths.h"
#include "platform/render/sprite_library.h"

#include <cmath>

namespace kast {

void SpriteRenderer::Describe(Fields& f) {
    RendererComponent::Describe(f);
    f("sprite", sprite);
    f("size", size);
    f("color", color);
    f("flipX", flipX);
    f("flipY", flipY);
}

const VectorSprite* SpriteRenderer::Sprite() const {
    return sprite.empty() ? nullptr : SpriteLibrary::Find(sprite);
}

Vec2 SpriteRenderer::DrawSize() const {
    const VectorSprite* s = Sprite();
    Vec2 own = s != nullptr ? s->size : Vec2{1.0f, 1.0f};
    // Each axis falls back by itself: size {2, 0} on a sprite authored 1 x 3 gives 2 x 3. A
    // missing sprite counts as 1 x 1.
    return {size.x > 0.0f ? size.x : own.x, size.y > 0.0f ? size.y : own.y};
}

Bounds SpriteRenderer::WorldBounds() const {
    return shape_paths::Transformed(Bounds::FromCenter({}, DrawSize() * 0.5f), transform().WorldMatrix());
}

Affine2 SpriteRenderer::ToPixels(const VectorSprite& s, const Renderer& target, const Camera& camera) const {
    Vec2 drawn = DrawSize();
    // The sprite's authored box scaled onto the drawn size, mirrored as asked.
    Vec2 fit{drawn.x / s.size.x * (flipX ? -1.0f : 1.0f), drawn.y / s.size.y * (flipY ? -1.0f : 1.0f)};
    // Applied right to left: fit, then the object's world matrix, then the camera. An authored
    // width of 4 drawn at 2 with flipX gives fit.x = -0.5.
    return camera.WorldToPixelMatrix(target.Width(), target.Height()) * transform().WorldMatrix() *
           Affine2::Trs({}, 0.0f, fit);
}

void SpriteRenderer::Draw(Renderer& renderer, const Camera& camera) {
    const VectorSprite* s = Sprite();
    if (s == nullptr || color.a <= 0.0f) {
        return;
    }
    DrawSprite(renderer, *s, ToPixels(*s, renderer, camera), color);
}

bool SpriteRenderer::DrawKey(const Renderer& target, const Camera& camera, uint64_t& key) const {
    const VectorSprite* s = Sprite();
    DrawHash h;
    // The library keeps its sprites in place until it is loaded again; the address names the shapes.
    h.Value(s);
    h.Value(SpriteLibrary::Generation());
    // Without a sprite nothing is drawn, so camera and colour stay out of the key.
    if (s != nullptr) {
        h.Matrix(ToPixels(*s, target, camera));
        h.Colour(color);
    }
    key = h.Digest();
    return true;
}

} // namespace kast
