#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/anim/skeleton.h"
#include "platform/anim/skeleton_data.h"
#include "platform/core/transform.h"

namespace kast {

class Renderer;

// A picture drawn from shapes: icons, panels, props. The game has no image files; every sprite
// is a list of shapes in content (sprites.json), authored in a box of `size` centred on (0, 0),
// y up, in the same shape format as skeleton attachments.
struct VectorSprite {
    std::string name;
    Vec2 size{1.0f, 1.0f};
    std::vector<ShapeAttachment> shapes;
};

class SpriteLibrary {
public:
    // Loads (or reloads) a sprite file below the content root; bad entries are logged and skipped.
    static bool Load(const std::string& relativePath = "sprites.json");
    // Null (and one log line per name) when there is no such sprite.
    static const VectorSprite* Find(std::string_view name);
    static void Add(VectorSprite sprite);
    // Raised whenever a sprite is added or replaced: a found sprite's shapes stay as they were
    // while it is unchanged.
    static uint64_t Generation();
};

// Draws shapes given in their own space through `toPixels` (that space to renderer pixels),
// with every colour multiplied by `tint`.
void DrawShapes(Renderer& renderer, std::span<const ShapeAttachment> shapes, const Affine2& toPixels, Color tint);
void DrawShapes(Renderer& renderer, std::span<const SkeletonShape> shapes, const Affine2& toPixels, Color tint);
// Draws a sprite so that its box lands on the rectangle `toPixels` maps its box onto.
void DrawSprite(Renderer& renderer, const VectorSprite& sprite, const Affine2& toPixels, Color tint);

} // namespace kast
