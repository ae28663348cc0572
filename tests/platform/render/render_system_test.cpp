#include "game/game_manager.h"
#include "game/utils.h"
#include "platform/core/scene_object.h"
#include "platform/input/input.h"
#include "platform/render/camera.h"
#include "platform/render/null_renderer.h"
#include "platform/render/render_system.h"
#include "platform/render/renderer_component.h"
#include "platform/render/software_renderer.h"
#include "platform/store/preferences.h"
#include "platform/ui/ui_system.h"
#include "render_test_scene.h"
#include "support/game_harness.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace kast {
namespace {

// Pixels whose channels differ by more than rounding: a translucent pixel stacked in a picture and
// laid over the frame may land a few steps of 255 from the same blends done one by one.
int PixelsOff(const PixelBuffer& a, const PixelBuffer& b) {
    if (a.rgba.size() != b.rgba.size()) {
        return -1;
    }
    int off = 0;
    for (size_t i = 0; i < a.rgba.size(); i += 4) {
        for (size_t k = 0; k < 3; ++k) {
            if (std::abs(a.rgba[i + k] - b.rgba[i + k]) > 4) {
                ++off;
                break;
            }
        }
    }
    return off;
}

void Draw(World& world, Renderer& renderer) {
    Camera* cam = Camera::main();
    renderer.BeginFrame(cam != nullptr ? cam->backgroundColor : Color{0, 0, 0, 1});
    world.Render(renderer);
    renderer.EndFrame();
}

TEST(RenderSystem, ALevelDrawnFromItsCachesLooksAsDrawnAfresh) {
    GameHarness h;
    Screen::width = 180;
    Screen::height = 320;
    ASSERT_TRUE(h.LoadScene(GameManager::kPlayScene));
    auto cached = SoftwareRenderer::Create(180, 320);
    // Every frame drawn, as in a window: the level settles, its left pin is pulled and flies out,
    // the gems fall onto the hero, the win panel shows and the camera closes in.
    struct Moment {
        float seconds;
        const char* what;
    };
    const Moment moments[] = {
        {1.1f, "the level at rest"}, {1.5f, "a pin flying out"}, {7.0f, "the win panel"}};
    double t = 0.0;
    bool tapped = false;
    for (const Moment& m : moments) {
        while (t < m.seconds) {
            if (!tapped && t >= 1.2) {
                Input::PointerDown(Driver::WorldToScreen({-1.25f, -0.55f}));
                tapped = true;
            } else if (tapped && Input::GetMouseButton()) {
                Input::PointerUp(Driver::WorldToScreen({-1.25f, -0.55f}));
            }
            h.Frames(1);
            t += h.driver().frameTime();
            Draw(h.world(), *cached);
        }
        SCOPED_TRACE(m.what);
        auto fresh = SoftwareRenderer::Create(180, 320);
        Draw(h.world(), *fresh);
        EXPECT_EQ(PixelsOff(cached->ReadPixels(), fresh->ReadPixels()), 0);
    }
    ASSERT_NE(GameManager::Instance, nullptr);
    EXPECT_EQ(GameManager::Instance->panelLook(), GameManager::PanelLook::Win);
    // The walls and the background came from the cache nearly all the time.
    const LayerCache& backdrop = RenderSystem::Of(h.world()).backdrop();
    EXPECT_GT(backdrop.served() + backdrop.mended(), backdrop.direct() + backdrop.rebuilt());
}

// Writes its object's name down when drawn.
class NameDrawer : public RendererComponent {
public:
    std::vector<std::string>* drawn = nullptr;

    Bounds WorldBounds() const override {
        const Vec2 p = transform().position();
        return {p - Vec2{0.5f, 0.5f}, p + Vec2{0.5f, 0.5f}};
    }
    void Draw(Renderer&, const Camera&) override { drawn->push_back(gameObject().name); }
};

// Matter turning to stone hides and shows renderers by the hundred in one frame: each comes back
// drawn once, after those that stayed, and the others keep their order whether or not a frame has
// passed since.
TEST(RenderSystem, RenderersThatLeaveAndComeBackKeepTheDrawOrder) {
    render_test::RenderScene scene;
    std::vector<std::string> drawn;
    std::vector<SceneObject*> objects;
    for (const char* name : {"a", "b", "c", "d", "e"}) {
        SceneObject& o = scene.world.CreateObject(name);
        o.AddComponent<NameDrawer>()->drawn = &drawn;
        objects.push_back(&o);
    }
    NullRenderer renderer;
    auto draw = [&] {
        drawn.clear();
        scene.world.Render(renderer);
        return drawn;
    };
    using Names = std::vector<std::string>;
    EXPECT_EQ(draw(), (Names{"a", "b", "c", "d", "e"}));

    objects[1]->SetActive(false);
    objects[3]->SetActive(false);
    EXPECT_EQ(draw(), (Names{"a", "c", "e"})) << "before a frame";
    objects[1]->SetActive(true);
    EXPECT_EQ(draw(), (Names{"a", "c", "e", "b"}));

    scene.world.Frame(0.02f);
    EXPECT_EQ(draw(), (Names{"a", "c", "e", "b"})) << "after a frame";
    objects[0]->SetActive(false);
    objects[3]->SetActive(true);
    objects[3]->SetActive(false);
    objects[3]->SetActive(true);
    EXPECT_EQ(draw(), (Names{"c", "e", "b", "d"}));
    scene.world.Frame(0.02f);
    EXPECT_EQ(draw(), (Names{"c", "e", "b", "d"}));
}

// The menu a player comes back to, drawn every frame on a kept frame that is drawn again only
// where it changed (sparks drifting, the hero breathing, the play button pulsing), against the
// same moments drawn afresh.
TEST(RenderSystem, TheMenuDrawnWhereItChangedLooksAsDrawnAfresh) {
    GameHarness h;
    Screen::width = 270;
    Screen::height = 480;
    Preferences::SetInt(Utils::SHOW_SPLASH, 1);
    ASSERT_TRUE(h.LoadScene(GameManager::kMenuScene));
    auto kept = SoftwareRenderer::Create(270, 480);
    int frames = 0;
    for (float seconds : {0.5f, 1.7f, 3.0f}) {
        for (; frames < static_cast<int>(seconds * 60.0f); ++frames) {
            h.Frames(1);
            Draw(h.world(), *kept);
        }
        SCOPED_TRACE(seconds);
        auto fresh = SoftwareRenderer::Create(270, 480);
        Draw(h.world(), *fresh);
        EXPECT_EQ(PixelsOff(kept->ReadPixels(), fresh->ReadPixels()), 0);
    }
    EXPECT_LT(kept->RedrawnPixels(), int64_t{frames} * 270 * 480 / 2) << "most of each frame was kept";
}

} // namespace
} // namespace kast
