/*
 * Keeps the named shape sprites read from content and turns shapes, whether a sprite's or a
 * skeleton's, into fill, rounded rectangle and line calls on a Renderer. Loading checks each
 * entry, passes its shapes through the skeleton parser and stores the result in one library shared
 * by the static methods; the first lookup triggers the load if none was tried before. Drawing
 * multiplies the colours by the tint, maps the geometry to pixels and hands it to a few shared
 * helpers that settle the order of fill and outline. The drawing calls share three scratch point
 * lists, so one draw must finish before the next begins.
 */
#include "platform/render/sprite_library.h"

#include "platform/content/content.h"
#include "platform/core/log.h"
#include "platform/render/renderer.h"
#include "platform/render/shape_mesh.h"
#include "platform/render/shape_paths.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <set>

namespace kast {

namespace {

struct Library {
    // Find hands out pointers into this map. Its nodes don't move when others are inserted, and a
    // replaced sprite is assigned into the same node, so such a pointer stays valid though its
    // contents can change. std::less<> lets a string_view be looked up without building a string.
    std::map<std::string, VectorSprite, std::less<>> sprites;
    uint64_t generation = 0; // raised whenever a sprite is added or replaced
    std::set<std::string, std::less<>> reportedMissing;
    bool loaded = false; // a first Find loads the game's sprite file
};

// Built on the first call, so the order in which other static objects are constructed doesn't
// matter.
Library& TheLibrary() {
    static Library library;
    return library;
}

// Point lists reused from draw to draw (all drawing happens on the main thread).
std::vector<Vec2>& Scratch(int which) {
    // Lists 0 and 1 are taken by DrawShapes, for points in the shapes' own space and in pixels;
    // list 2 is the ring in DrawCirclePixels. A list keeps its capacity between draws, and its
    // contents last only until the next call that fills it.
    static std::vector<Vec2> lists[3];
    return lists[which];
}

// Alpha is multiplied too: an opaque fill under a tint of alpha 0.5 comes out at 0.5, and so
// leaves the paths below that need an opaque fill.
Color Multiply(Color x, Color y) {
    return {x.r * y.r, x.g * y.g, x.b * y.b, x.a * y.a};
}

bool Opaque(Color c) {
    return c.a >= 0.999f;
}

// Outlines thinner than a pixel would break up into dots on the screen.
float StrokePixels(float width) {
    return std::max(width, 1.0f);
}

// The drawing of one shape once it is in pixels: the single place that decides how fills and
// outlines meet, for sprites and skeletons alike.
void DrawPolygonPixels(Renderer& r, std::span<const Vec2> points, Color fill, Color outline,
                       float outlineWidth) {
    // The fill goes first, so that it can't cover the inner part of the outline.
    if (fill.a > 0.0f) {
        r.FillPolygon(points, fill);
    }
    if (outlineWidth > 0.0f && outline.a > 0.0f) {
        r.LineStrip(points, StrokePixels(outlineWidth), outline, true);
    }
}

// An outline straddles the circle's edge, half its width inside the radius and half outside.
void DrawCirclePixels(Renderer& r, Vec2 center, float radius, Color fill, Color outline, float outlineWidth) {
    bool outlined = outlineWidth > 0.0f && outline.a > 0.0f;
    if (!outlined) {
        if (fill.a > 0.0f) {
            r.FillCircle(center, radius, fill);
        }
        return;
    }
    float w = StrokePixels(outlineWidth);
    // Radius 10 with an outline of 4 gives a disc of 12 under one of 8, which leaves a ring from 8
    // to 12. This needs an opaque fill: through a translucent one the outline's disc would show.
    if (Opaque(fill)) {
        // A disc in the outline colour under a smaller filled one: a clean ring with no seams.
        r.FillCircle(center, radius + w * 0.5f, outline);
        // An outline wider than the whole circle would make the inner radius negative: radius 1
        // and width 4 give -1, held at 0.
        r.FillCircle(center, std::max(radius - w * 0.5f, 0.0f), fill);
        return;
    }
    if (fill.a > 0.0f) {
        r.FillCircle(center, radius, fill);
    }
    // With a translucent fill the outline is a closed strip of its own, so its colour isn't laid
    // under the middle of the disc.
    std::vector<Vec2>& ring = Scratch(2);
    shape_paths::Circle(center, radius, ShapeMesh::CircleSegments(radius), ring);
    r.LineStrip(ring, w, outline, true);
}

void DrawLinePixels(Renderer& r, std::span<const Vec2> points, float width, Color color, Color outline,
                    float outlineWidth) {
    // The outline is a wider strip beneath the line, so its width is shared by the two sides: a
    // line of 3 with an outline of 2 is drawn 5 wide, then 3 wide on top, and 1 pixel shows along
    // each side.
    if (outlineWidth > 0.0f && outline.a > 0.0f) {
        r.LineStrip(points, std::max(width, 1.0f) + StrokePixels(outlineWidth), outline, false);
    }
    if (color.a > 0.0f) {
        r.LineStrip(points, std::max(width, 1.0f), color, false);
    }
}

// `out` is cleared before `in` is read, so `in` must not be a view of the same list.
void MapPoints(std::span<const Vec2> in, const Affine2& m, std::vector<Vec2>& out) {
    out.clear();
    for (Vec2 p : in) {
        out.push_back(m.Apply(p));
    }
}

// Works in one of two ways: a shape the transform keeps simple goes to the renderer's own circle
// or rounded rectangle call, and another is traced as points in its own space, mapped and drawn as
// a polygon. `scratch` holds the points before mapping and `pixels` those after, so they must be
// different lists.
void DrawAttachment(Renderer& r, const ShapeAttachment& s, const Affine2& m, Color tint,
                    std::vector<Vec2>& scratch, std::vector<Vec2>& pixels) {
    Color fill = Multiply(s.fill, tint);
    Color outline = Multiply(s.outline, tint);
    float scale = shape_paths::LengthScale(m);
    float outlineWidth = s.outlineWidth * scale;
    switch (s.type) {
    case ShapeAttachment::Type::Circle: {
        float radius = s.radius * scale;
        if (shape_paths::KeepsCircles(m)) {
            DrawCirclePixels(r, m.Apply(s.center), radius, fill, outline, outlineWidth);
            return;
        }
        // The circle is traced at its own radius, but the number of segments comes from the radius
        // in pixels, so its smoothness follows its size on the screen.
        shape_paths::Circle(s.center, s.radius, ShapeMesh::CircleSegments(radius), scratch);
        break;
    }
    case ShapeAttachment::Type::Rect: {
        float radius = s.radius * scale;
        // Rotation is in degrees: 0, 90 and -180 pass, while 45 leaves 45 and takes the traced
        // path further down.
        bool quarterTurn = std::fmod(std::fabs(s.rotation), 90.0f) < 1e-3f;
        if (quarterTurn && shape_paths::KeepsAxes(m) && shape_paths::KeepsCircles(m)) {
            Bounds local = Bounds::FromCenter(s.center, s.size * 0.5f);
            // Read from right to left: move the centre to the origin, turn, move back, then map to
            // pixels. The rectangle thus turns about its own centre, and one of 4 by 2 turned by
            // 90 covers 2 by 4.
            Affine2 turned =
                m * Affine2::Trs(s.center, s.rotation, {1, 1}) * Affine2::Trs(-s.center, 0, {1, 1});
            Bounds px = shape_paths::Transformed(local, turned);
            Vec2 size = px.Size();
            bool outlined = outlineWidth > 0.0f && outline.a > 0.0f;
            // The same two layers as for a circle. A 20 by 10 box of radius 3 with an outline of 2
            // becomes 22 by 12 of radius 4, with 18 by 8 of radius 2 on top; changing the radii by
            // half the width keeps the corners concentric.
            if (outlined && Opaque(fill)) {
                float w = StrokePixels(outlineWidth);
                float h = w * 0.5f;
                r.FillRoundedRect(px.min.x - h, px.min.y - h, size.x + w, size.y + w, radius + h, outline);
                r.FillRoundedRect(px.min.x + h, px.min.y + h, size.x - w, size.y - w,
                                  std::max(radius - h, 0.0f), fill);
                return;
            }
            if (fill.a > 0.0f) {
                r.FillRoundedRect(px.min.x, px.min.y, size.x, size.y, radius, fill);
            }
            if (!outlined) {
                return;
            }
            // The box is in pixels with its turn already applied, hence the rotation of 0 and no
            // mapping afterwards.
            shape_paths::RoundedRect(px.Center(), size, radius, 0.0f, shape_paths::CornerSegments(radius),
                                     pixels);
            r.LineStrip(pixels, StrokePixels(outlineWidth), outline, true);
            return;
        }
        shape_paths::RoundedRect(s.center, s.size, s.radius, s.rotation, shape_paths::CornerSegments(radius),
                                 scratch);
        break;
    }
    case ShapeAttachment::Type::Line:
        // A line has no separate stroke colour: its tinted fill is the colour of the strip.
        MapPoints(s.points, m, pixels);
        DrawLinePixels(r, pixels, s.width * scale, fill, outline, outlineWidth);
        return;
    case ShapeAttachment::Type::Polygon:
        MapPoints(s.points, m, pixels);
        DrawPolygonPixels(r, pixels, fill, outline, outlineWidth);
        return;
    }
    // Reached only by the circles and rectangles traced into `scratch` above; the other cases have
    // returned.
    MapPoints(scratch, m, pixels);
    DrawPolygonPixels(r, pixels, fill, outline, outlineWidth);
}

// Turns one sprite entry's shapes into attachments through the skeleton loader, so a sprite shape
// reads exactly like a skeleton attachment (same keys, defaults and checks).
bool ReadShapes(const Json& shapes, const std::string& source, std::vector<ShapeAttachment>& out) {
    // Builds a small skeleton document around the shapes: one bone, and for each shape a slot
    // whose attachment in the default skin is that shape.
    nlohmann::json doc;
    doc["bones"] = nlohmann::json::array({{{"name", "root"}}});
    doc["slots"] = nlohmann::json::array();
    nlohmann::json skin = nlohmann::json::object();
    for (size_t i = 0; i < shapes.size(); ++i) {
        std::string slot = "shapes[" + std::to_string(i) + "]";
        doc["slots"].push_back({{"name", slot}, {"bone", "root"}, {"attachment", "shape"}});
        // Written out as text and parsed again to carry the value from Json into the
        // nlohmann::json document.
        skin[slot]["shape"] = nlohmann::json::parse(shapes[i].dump());
    }
    doc["skins"]["default"] = std::move(skin);
    auto data = SkeletonData::Parse(doc.dump(), source);
    if (!data) {
        return false;
    }
    const Skin* parts = data->DefaultSkin();
    out.clear();
    // Slots were added in list order, so slot i is shape i and the drawing order is kept, even
    // though the skin's keys are sorted as text, with "shapes[10]" before "shapes[2]".
    for (size_t i = 0; i < shapes.size(); ++i) {
        const ShapeAttachment* shape =
            parts == nullptr ? nullptr : parts->GetAttachment(static_cast<int>(i), "shape");
        if (shape != nullptr) {
            out.push_back(*shape);
            // The attachment is named after its place in the list, so the third shape is called
            // "2".
            out.back().name = std::to_string(i);
        }
    }
    return true;
}

// May leave `sprite` partly filled when it returns false, so the caller must discard it then.
bool ReadSprite(const Json& entry, const std::string& where, VectorSprite& sprite) {
    if (!entry.is_object()) {
        log::Warning(where, ": a sprite is an object {\"name\", \"size\", \"shapes\"}; skipped");
        return false;
    }
    // An unknown key rejects the whole sprite, so a misspelt "size" is reported instead of quietly
    // giving the default; "comment" is accepted and ignored.
    for (auto it = entry.begin(); it != entry.end(); ++it) {
        if (it.key() != "name" && it.key() != "size" && it.key() != "shapes" && it.key() != "comment") {
            log::Warning(where, ": unknown key \"", it.key(), "\"; sprite skipped");
            return false;
        }
    }
    auto name = entry.find("name");
    if (name == entry.end() || !name->is_string() || name->get<std::string>().empty()) {
        log::Warning(where, ": a sprite needs a \"name\"; skipped");
        return false;
    }
    sprite.name = name->get<std::string>();
    std::string label = where + " \"" + sprite.name + "\"";
    if (auto size = entry.find("size"); size != entry.end()) {
        // Written as !(x > 0) so that a NaN is refused along with zero and negative numbers.
        // Without a "size" the sprite keeps its default of 1 by 1.
        if (!JsonReader::ReadVec2(*size, sprite.size) || !(sprite.size.x > 0.0f) || !(sprite.size.y > 0.0f)) {
            log::Warning(label, ": \"size\" must be two positive numbers; skipped");
            return false;
        }
    }
    auto shapes = entry.find("shapes");
    if (shapes == entry.end() || !shapes->is_array() || shapes->empty()) {
        log::Warning(label, ": a sprite needs a list of \"shapes\"; skipped");
        return false;
    }
    if (!ReadShapes(*shapes, label, sprite.shapes)) {
        log::Warning(label, ": skipped");
        return false;
    }
    return true;
}

} // namespace

// Returns true only if the file was read and no entry was skipped; false can still mean that the
// good entries were stored.
bool SpriteLibrary::Load(const std::string& relativePath) {
    Library& lib = TheLibrary();
    // Set before reading, so a file that fails isn't tried again at each Find. Loading another
    // path first also stops Find from loading the default one.
    lib.loaded = true;
    ContentErrors errors;
    const Json* root = Content::LoadJson(relativePath, &errors);
    if (root == nullptr) {
        for (const ContentError& e : errors) {
            log::Error(e.ToString());
        }
        return false;
    }
    auto list = root->find("sprites");
    if (!root->is_object() || list == root->end() || !list->is_array()) {
        log::Error(relativePath, ": a sprite file holds {\"sprites\": [ ... ]}");
        return false;
    }
    bool all = true;
    for (size_t i = 0; i < list->size(); ++i) {
        VectorSprite sprite;
        if (!ReadSprite((*list)[i], relativePath + ": sprites[" + std::to_string(i) + "]", sprite)) {
            all = false;
            continue;
        }
        lib.reportedMissing.erase(sprite.name);
        // When a name occurs twice the later entry wins. Sprites from earlier loads that this file
        // doesn't name stay in the library.
        lib.sprites[sprite.name] = std::move(sprite);
    }
    // Raised once for the whole file, after the sprites are in place; the early returns above
    // change no sprite and leave it alone.
    ++lib.generation;
    return all;
}

const VectorSprite* SpriteLibrary::Find(std::string_view name) {
    Library& lib = TheLibrary();
    if (!lib.loaded) {
        Load();
    }
    if (auto it = lib.sprites.find(name); it != lib.sprites.end()) {
        return &it->second;
    }
    // insert reports true only the first time a name goes in, which limits the warning to one per
    // name even if the sprite is asked for in each frame.
    if (lib.reportedMissing.insert(std::string(name)).second) {
        log::Warning("no sprite \"", name, "\"");
    }
    return nullptr;
}

void SpriteLibrary::Add(VectorSprite sprite) {
    Library& lib = TheLibrary();
    lib.reportedMissing.erase(sprite.name);
    std::string name = sprite.name;
    lib.sprites[name] = std::move(sprite);
    ++lib.generation;
}

uint64_t SpriteLibrary::Generation() {
    return TheLibrary().generation;
}

void DrawShapes(Renderer& renderer, std::span<const ShapeAttachment> shapes, const Affine2& toPixels,
                Color tint) {
    std::vector<Vec2>& scratch = Scratch(0);
    std::vector<Vec2>& pixels = Scratch(1);
    for (const ShapeAttachment& shape : shapes) {
        DrawAttachment(renderer, shape, toPixels, tint, scratch, pixels);
    }
}

void DrawShapes(Renderer& renderer, std::span<const SkeletonShape> shapes, const Affine2& toPixels,
                Color tint) {
    std::vector<Vec2>& pixels = Scratch(1);
    // One transform serves the whole list, so its scale and whether it keeps circles round are
    // worked out once.
    float scale = shape_paths::LengthScale(toPixels);
    bool round = shape_paths::KeepsCircles(toPixels);
    for (const SkeletonShape& shape : shapes) {
        Color fill = Multiply(shape.fill, tint);
        Color outline = Multiply(shape.outline, tint);
        float outlineWidth = shape.outlineWidth * scale;
        switch (shape.kind) {
        case SkeletonShape::Kind::Circle:
            if (round) {
                DrawCirclePixels(renderer, toPixels.Apply(shape.center), shape.radius * scale, fill, outline,
                                 outlineWidth);
            } else {
                std::vector<Vec2>& ring = Scratch(0);
                shape_paths::Circle(shape.center, shape.radius,
                                    ShapeMesh::CircleSegments(shape.radius * scale), ring);
                MapPoints(ring, toPixels, pixels);
                DrawPolygonPixels(renderer, pixels, fill, outline, outlineWidth);
            }
            break;
        case SkeletonShape::Kind::Polygon:
            MapPoints(shape.points, toPixels, pixels);
            DrawPolygonPixels(renderer, pixels, fill, outline, outlineWidth);
            break;
        case SkeletonShape::Kind::Line:
            MapPoints(shape.points, toPixels, pixels);
            DrawLinePixels(renderer, pixels, shape.width * scale, fill, outline, outlineWidth);
            break;
        }
    }
}

void DrawSprite(Renderer& renderer, const VectorSprite& sprite, const Affine2& toPixels, Color tint) {
    // The sprite's size isn't read here: `toPixels` must already scale from the sprite's own
    // units, by 32 for a box 2 wide shown 64 pixels wide.
    DrawShapes(renderer, std::span<const ShapeAttachment>(sprite.shapes), toPixels, tint);
}

} // namespace kast
