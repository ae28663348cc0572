#pragma once

#include "platform/render/renderer_component.h"

#include "platform/core/transform.h"

#include <string>

namespace kast {

struct VectorSprite;

// A vector picture from the sprite library placed in the world: coins, gems, icons, props.
class SpriteRenderer : public RendererComponent {
public:
    std::string sprite;    // a name in the sprite library
    Vec2 size{0.0f, 0.0f}; // local units the sprite's box fills; 0 on an axis keeps the sprite's own size
    Color color;           // multiplies every colour of the sprite
    bool flipX = false;    // mirrors about the object's vertical axis
    bool flipY = false;

    // The library's sprite of that name, or null (logged once per name).
    const VectorSprite* Sprite() const;
    // The local size the sprite's box is drawn at.
    Vec2 DrawSize() const;

    Bounds WorldBounds() const override;
    void Draw(Renderer& renderer, const Camera& camera) override;
    bool DrawKey(const Renderer& target, const Camera& camera, uint64_t& key) const override;
    void Describe(Fields& f) override;

private:
    // The sprite's own box to the target's pixels.
    Affine2 ToPixels(const VectorSprite& s, const Renderer& target, const Camera& camera) const;
};

} // namespace kast
