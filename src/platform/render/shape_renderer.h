#pragma once

#include "platform/anim/skeleton_data.h"
#include "platform/core/transform.h"
#include "platform/render/renderer_component.h"
#include "platform/render/shape_mesh.h"
#include "platform/render/shape_pattern.h"

#include <array>
#include <vector>

namespace kast {

// A flat shape in the world: walls, floors, backgrounds, pins, liquids' bodies. Sizes are in the
// object's local units, so the object's transform places, turns and scales it.
class ShapeRenderer : public RendererComponent {
public:
    enum class Kind { Box, Circle, Polygon, RoundedBox, Capsule, LineStrip };
    static constexpr std::array<const char*, 6> kKindNames = {"box",        "circle",  "polygon",
                                                              "roundedBox", "capsule", "lineStrip"};
    using Pattern = ShapePattern::Kind;
    static constexpr std::array<const char*, 3> kPatternNames = {"none", "brick", "speckle"};

    Kind kind = Kind::Box;
    Vec2 size{1.0f, 1.0f};    // box, rounded box, capsule: width and height, centred on the object
    float radius = 0.5f;      // circle: radius; rounded box: corner radius
    std::vector<Vec2> points; // polygon: the outline (3 or more); line strip: the points (2 or more)
    float lineWidth = 0.05f;  // line strip: stroke width
    bool closed = false;      // line strip: joins the last point back to the first
    Color color;              // fill, or a line strip's stroke
    Color outlineColor = Color::Hex(0x000000);
    float outlineWidth = 0.0f; // 0: no outline; centred on the edge
    // A vertical gradient over the shape's height replaces `color`: backgrounds, lit walls.
    bool gradient = false;
    Color topColor = Color::Hex(0xFFFFFF);
    Color bottomColor = Color::Hex(0x000000);
    // Surface detail: brick courses (bricks in the fill colour, mortar in `patternColor`) or rock
    // flecks (darker ones in `patternColor`, a few lighter ones).
    Pattern pattern = Pattern::None;
    Color patternColor = Color::Hex(0x2E2118);
    float patternScale = 0.2f; // a brick's height, a fleck's size; local units
    int seed = 1;              // the same seed gives the same bricks and flecks
    // A soft additive glow behind the shape, centred on it: lava, gems, lamps. Alpha 0 is none.
    Color glowColor{1.0f, 0.6f, 0.2f, 0.0f};
    float glowRadius = 0.0f; // local units

    Bounds WorldBounds() const override;
    void Draw(Renderer& renderer, const Camera& camera) override;
    bool DrawKey(const Renderer& target, const Camera& camera, uint64_t& key) const override;
    void Describe(Fields& f) override;

    // The closed outline of an area shape in local units (empty for a line strip or too few points).
    void LocalOutline(std::vector<Vec2>& out, int circleSegments = 48) const;

private:
    struct PatternKey {
        Kind kind = Kind::Box;
        Vec2 size;
        float radius = 0.0f;
        std::vector<Vec2> points;
        Pattern pattern = Pattern::None;
        float scale = 0.0f;
        int seed = 0;
    };
    struct MeshKey {
        Affine2 toPixels;
        Color color, top, bottom, patternColor;
        bool gradient = false;
        Pattern pattern = Pattern::None;
        bool operator==(const MeshKey& o) const;
    };

    Bounds LocalBounds() const;
    Color SurfaceColor(Vec2 local, float bottom, float top) const;
    void DrawDetailed(Renderer& renderer, const Affine2& toPixels);
    void BuildMesh(const Affine2& toPixels);
    // Rebuilds the pattern when its shape or settings changed; true when it did.
    bool RefreshPattern();

    ShapePattern m_pattern;
    PatternKey m_patternKey;
    bool m_patternBuilt = false;
    MeshKey m_meshKey;
    bool m_meshValid = false;
    std::vector<Vec2> m_meshOutline; // the outline the cached triangles were made from
    ShapeAttachment m_shape; // the plain shape, rebuilt each draw without reallocating
    ShapeMesh m_mesh;
    std::vector<Vec2> m_outline;
    std::vector<Vec2> m_pixels;
};

} // namespace kast
