/*
 * Loads sprite files through SpriteLibrary and checks what can be looked up afterwards, then draws
 * shapes into a 100 x 100 surface and reads pixels back. The loading tests first point ContentRoot
 * at a folder, since the file names given to Load are relative to it, and hold a LogCapture so the
 * reported reasons can be compared. The drawing tests share a fixture: SetUp opens a frame, the
 * test draws into it, and Finish closes the frame and returns the pixels.
 */
#include "platform/render/render_test_scene.h"
#include "platform/render/sprite_library.h"

#include <fstream>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace kast {
namespace {

using render_test::ContentRoot;
using render_test::Describe;
using render_test::LogCapture;
using render_test::Near;

TEST(SpriteLibrary, EverySpriteOfTheGameLoads) {
    ContentRoot root(KAST_CONTENT_DIR);
    LogCapture log;
    ASSERT_TRUE(SpriteLibrary::Load("sprites.json"));
    // The streamed message is evaluated only when the expectation fails, so front() is not called
    // on an empty list.
    EXPECT_TRUE(LogCapture::Lines().empty()) << LogCapture::Lines().front();
    std::ifstream in(std::string(KAST_CONTENT_DIR) + "/sprites.json");
    nlohmann::json file = nlohmann::json::parse(in);
    // The file is parsed a second time here, apart from the library, so the expected shape counts
    // come from the JSON itself and a new entry is covered without a change to this test.
    for (const auto& entry : file["sprites"]) {
        std::string name = entry["name"].get<std::string>();
        SCOPED_TRACE(name);
        const VectorSprite* sprite = SpriteLibrary::Find(name);
        ASSERT_NE(sprite, nullptr);
        EXPECT_EQ(sprite->shapes.size(), entry["shapes"].size());
        EXPECT_GT(sprite->size.x, 0.0f);
    }
    // The pictures the menus and levels ask for by name.
    for (const char* name :
         {"coin", "gem_gold", "gem_teal", "gem_pink", "heart", "quest_collect", "quest_kill", "quest_hostage",
          "quest_chest", "lose", "star", "lock", "gift", "panel"}) {
        EXPECT_NE(SpriteLibrary::Find(name), nullptr) << name;
    }
}

TEST(SpriteLibrary, BrokenEntriesAreSkippedWithTheirReason) {
    ContentRoot root(std::string(KAST_TEST_FIXTURES) + "/render");
    LogCapture log;
    // A false result does not mean an empty library: one bad entry is enough for it, while "good"
    // can still be found below.
    EXPECT_FALSE(SpriteLibrary::Load("sprites.json"));
    const VectorSprite* good = SpriteLibrary::Find("good");
    ASSERT_NE(good, nullptr);
    EXPECT_EQ(good->size, (Vec2{2, 1}));
    ASSERT_EQ(good->shapes.size(), 1u);
    EXPECT_EQ(good->shapes[0].type, ShapeAttachment::Type::Rect);
    for (const char* name : {"typo", "flat", "hollow", "triangle"}) {
        EXPECT_EQ(SpriteLibrary::Find(name), nullptr) << name;
    }
    EXPECT_TRUE(log.Mentions("\"fil\""));
    // An entry without a name can only be identified by its index in the array; the others are
    // reported by name.
    EXPECT_TRUE(log.Mentions("sprites[2]: a sprite needs a \"name\""));
    EXPECT_TRUE(log.Mentions("\"flat\": \"size\""));
    EXPECT_TRUE(log.Mentions("\"hollow\": a sprite needs a list"));
    // A missing sprite is reported once, however often it is asked for.
    LogCapture::Lines().clear();
    SpriteLibrary::Find("nowhere");
    SpriteLibrary::Find("nowhere");
    // The log was emptied after the load, so this one line comes from the two lookups alone.
    EXPECT_EQ(LogCapture::Lines().size(), 1u);
}

TEST(SpriteLibrary, MissingFileLoadsNothingAndSaysWhy) {
    ContentRoot root(KAST_CONTENT_DIR);
    LogCapture log;
    EXPECT_FALSE(SpriteLibrary::Load("no_such_sprites.json"));
    EXPECT_TRUE(log.Mentions("no_such_sprites.json"));
    EXPECT_FALSE(SpriteLibrary::Load("../outside.json"));
}

// A picture drawn straight into a surface: its box onto a rectangle of pixels.
class SpriteDrawing : public ::testing::Test {
protected:
    // A failed ASSERT in SetUp also keeps the test body from running, so the tests can use the
    // renderer without checking it.
    void SetUp() override {
        renderer = CreateRenderer(RendererKind::Surface, 100, 100, "");
        ASSERT_NE(renderer, nullptr);
        renderer->BeginFrame(Color{0, 0, 0, 1});
    }
    // Ends the frame before reading it. A test that wants to draw again must call BeginFrame
    // itself.
    PixelBuffer Finish() {
        renderer->EndFrame();
        return renderer->ReadPixels();
    }
    // The sprite box [-0.5, 0.5] lands on pixels [20, 80] with y turned down.
    static Affine2 BoxToPixels() {
        Affine2 m;
        // Pixel x is 60 * x + 50 and pixel y is -60 * y + 50, so the box's top right corner (0.5,
        // 0.5) lands on (80, 20).
        m.a = 60;
        m.d = -60;
        m.tx = 50;
        m.ty = 50;
        return m;
    }
    std::unique_ptr<Renderer> renderer;
};

TEST_F(SpriteDrawing, ShapesLandInTheBoxWithTheirOutlinesAndTint) {
    VectorSprite sprite;
    sprite.name = "test_target";
    ShapeAttachment back;
    back.type = ShapeAttachment::Type::Rect;
    back.size = {1, 1};
    back.fill = Color::Hex(0x204080);
    ShapeAttachment ring;
    ring.type = ShapeAttachment::Type::Circle;
    ring.radius = 0.3f;
    ring.fill = Color::Hex(0xFFFFFF);
    ring.outline = Color::Hex(0xFF0000);
    ring.outlineWidth = 0.1f;
    ShapeAttachment bar;
    bar.type = ShapeAttachment::Type::Line;
    bar.points = {{-0.45f, -0.45f}, {0.45f, -0.45f}};
    bar.width = 0.05f;
    bar.fill = Color::Hex(0x00FF00);
    // List order is paint order: the rect fills the whole box, so the ring has to follow it to be
    // seen.
    sprite.shapes = {back, ring, bar};
    SpriteLibrary::Add(sprite);
    const VectorSprite* found = SpriteLibrary::Find("test_target");
    ASSERT_NE(found, nullptr);
    DrawSprite(*renderer, *found, BoxToPixels(), Color{1, 1, 1, 1});
    PixelBuffer pixels = Finish();
    EXPECT_TRUE(Near(pixels.At(50, 50), Color::Hex(0xFFFFFF))) << Describe(pixels.At(50, 50));
    // The radius 0.3 is 18 pixels, so this samples the circle's edge, where the outline is 6
    // pixels wide.
    EXPECT_TRUE(Near(pixels.At(50 + 18, 50), Color::Hex(0xFF0000))) << Describe(pixels.At(68, 50));
    EXPECT_TRUE(Near(pixels.At(22, 22), Color::Hex(0x204080)));
    // The bar lies at y = -0.45, which is row 60 * 0.45 + 50 = 77, and is 3 pixels thick.
    EXPECT_TRUE(Near(pixels.At(50, 77), Color::Hex(0x00FF00))) << Describe(pixels.At(50, 77));
    EXPECT_TRUE(render_test::RenderScene::IsBackground(pixels.At(18, 50)));
    EXPECT_TRUE(render_test::RenderScene::IsBackground(pixels.At(50, 82)));

    // A new frame clears the first drawing. White times the tint gives the tint itself, which is
    // what the centre is compared with.
    renderer->BeginFrame(Color{0, 0, 0, 1});
    DrawSprite(*renderer, *found, BoxToPixels(), Color{0.5f, 1, 1, 1});
    pixels = Finish();
    EXPECT_TRUE(Near(pixels.At(50, 50), Color{0.5f, 1, 1, 1}, 3)) << Describe(pixels.At(50, 50));
}

TEST_F(SpriteDrawing, TurnedAndSquashedRectsAndCirclesKeepTheirShape) {
    // A rect turned 45 degrees is a diamond; a circle under uneven scale is an ellipse.
    ShapeAttachment diamond;
    diamond.type = ShapeAttachment::Type::Rect;
    diamond.size = {0.5f, 0.5f};
    diamond.rotation = 45.0f;
    diamond.fill = Color::Hex(0xFF0000);
    DrawShapes(*renderer, std::span<const ShapeAttachment>(&diamond, 1), BoxToPixels(), Color{});
    ShapeAttachment ellipse;
    ellipse.type = ShapeAttachment::Type::Circle;
    ellipse.radius = 0.1f;
    ellipse.fill = Color::Hex(0x00FF00);
    // The scale applies first, then the move, then the mapping to pixels: the circle becomes 18
    // pixels by 6 in half-axes, centred on row 50 - 60 * 0.4 = 26.
    Affine2 squash = BoxToPixels() * Affine2::Trs({0, 0.4f}, 0, {3, 1});
    DrawShapes(*renderer, std::span<const ShapeAttachment>(&ellipse, 1), squash, Color{});
    PixelBuffer pixels = Finish();
    // Diamond: its corners lie on the axes at 0.35 of the box; the box's corners stay empty.
    EXPECT_TRUE(Near(pixels.At(50 + 19, 50), Color::Hex(0xFF0000)));
    // An unturned square reaches 15 pixels each way and would cover this point. The diamond ends
    // where the two offsets add up to about 21, and 13 + 13 is 26.
    EXPECT_TRUE(render_test::RenderScene::IsBackground(pixels.At(50 + 13, 50 - 13)));
    // Ellipse: 0.3 wide, 0.1 tall around (0, 0.4).
    EXPECT_TRUE(Near(pixels.At(50 + 15, 26), Color::Hex(0x00FF00)));
    // Eight pixels up is beyond the half height of 6, but would be inside a circle scaled by 3
    // both ways.
    EXPECT_TRUE(render_test::RenderScene::IsBackground(pixels.At(50, 26 - 8)));
}

} // namespace
} // namespace kast
