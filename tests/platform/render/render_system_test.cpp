#include "platform/core/scene_object.h"
#include "platform/render/null_renderer.h"
#include "platform/render/render_system.h"
#include "platform/render/renderer_component.h"
#include "render_test_scene.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace kast {
namespace {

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

} // namespace
} // namespace kast
