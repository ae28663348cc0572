#include "platform/render/particle_effect.h"
#include "platform/render/render_system.h"
#include "platform/render/renderer.h"
#include "platform/ui/particle_graphic.h"
#include "ui_test_support.h"

#include <gtest/gtest.h>

namespace kast {
namespace {

// Red pixels and their centre, on a 360x640 picture of the 720x1280 canvas.
struct Ink {
    int count = 0;
    Vec2 centre;
};

Ink RedInk(const PixelBuffer& pixels) {
    Ink ink;
    for (int y = 0; y < pixels.height; ++y) {
        for (int x = 0; x < pixels.width; ++x) {
            Rgba8 p = pixels.At(x, y);
            if (p.r > 100 && p.g < 64 && p.b < 64) {
                ++ink.count;
                ink.centre += Vec2{static_cast<float>(x), static_cast<float>(y)};
            }
        }
    }
    if (ink.count > 0) {
        ink.centre = ink.centre * (1.0f / static_cast<float>(ink.count));
    }
    return ink;
}

// A burst of red dots that stays where it is born, in the effect's units.
ParticleEffect& Dots(SceneObject& o) {
    auto* effect = o.AddComponent<ParticleEffect>();
    effect->loop = true;
    effect->burstCount = 30;
    effect->emitRadius = 0.4f;
    effect->colors = {Color::Hex(0xFF0000)};
    effect->startSize = {0.2f, 0.2f};
    effect->startSpeed = {0.0f, 0.0f};
    effect->lifetime = {5.0f, 5.0f};
    effect->fadeOut = false;
    return *effect;
}

TEST(ParticleGraphic, DrawsItsEffectOnThePanelAndNotInTheWorld) {
    auto renderer = CreateRenderer(RendererKind::Surface, 360, 640, "");
    ASSERT_NE(renderer, nullptr);
    test::UIWorld ui(360, 640);
    SceneObject& panel = ui.AddWidget("Panel", {0, 0}, {720, 1280});
    SceneObject& smoke = ui.AddWidget("Smoke", {200, 300}, {100, 100}, &panel);
    ParticleEffect& effect = Dots(smoke); // worldSpace as the presets have it
    smoke.AddComponent<ParticleGraphic>()->unitScale = 100.0f;
    ui.Frames(2);
    ASSERT_GT(effect.particleCount(), 0);
    EXPECT_TRUE(effect.drawnByCanvas());
    EXPECT_TRUE(RenderSystem::Of(ui.world).renderers().empty());
    // Particles live in the object's units: all within the emission disc around its origin.
    for (int i = 0; i < effect.particleCount(); ++i) {
        EXPECT_LE(effect.ParticlePosition(i).Length(), 0.41f);
    }

    auto draw = [&] {
        renderer->BeginFrame(Color::Hex(0x000000));
        ui.world.Render(*renderer);
        return RedInk(renderer->ReadPixels());
    };
    Ink ink = draw();
    ASSERT_GT(ink.count, 50);
    // Canvas (200, 300) is pixel (280, 170) of the half-size picture; the disc is 40 canvas units.
    EXPECT_NEAR(ink.centre.x, 280.0f, 12.0f);
    EXPECT_NEAR(ink.centre.y, 170.0f, 12.0f);

    panel.GetComponent<Widget>()->alpha = 0.0f; // the panel fades out, and its smoke with it
    EXPECT_EQ(draw().count, 0);
}

} // namespace
} // namespace kast
