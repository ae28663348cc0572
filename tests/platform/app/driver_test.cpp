/*
 * Follows scripted touches from text to pointer: lines are parsed into actions ordered by time,
 * written back and parsed again, then played by a Driver on a World where a component reads them
 * through Input. Scripts give places in world units, and the probe turns the pointer's screen
 * position back into world units through the main camera. Input is shared by the whole process, so
 * the driver test resets it first.
 */
#include <gtest/gtest.h>

#include "platform/app/driver.h"
#include "platform/input/input.h"
#include "platform/render/camera.h"

namespace kast {
namespace {

TEST(InputScript, ReadsEveryVerbAndSortsByTime) {
    InputScript s;
    std::string error;
    ASSERT_TRUE(InputScript::Parse("# pull the left pin, then cut\n"
                                   "1.5 swipe -1 2 1 2 0.3\n"
                                   "0.5 tap -1.2 0.4\n"
                                   "\n"
                                   "2 hold 0 0 1\n",
                                   s, error))
        << error;
    // The comment and the blank line give no action, and the tap at 0.5 moves ahead of the swipe
    // at 1.5 that was written before it.
    ASSERT_EQ(s.actions.size(), 3u);
    EXPECT_EQ(s.actions[0].kind, InputAction::Kind::Tap);
    EXPECT_EQ(s.actions[0].from, Vec2(-1.2f, 0.4f));
    EXPECT_EQ(s.actions[1].kind, InputAction::Kind::Swipe);
    EXPECT_FLOAT_EQ(s.actions[1].duration, 0.3f);
    EXPECT_EQ(s.actions[2].kind, InputAction::Kind::Hold);

    InputScript again;
    ASSERT_TRUE(InputScript::Parse(s.ToText(), again, error));
    EXPECT_EQ(again.actions.size(), 3u);
}

TEST(InputScript, RejectsBadLinesNamingThem) {
    for (const char* text : {"tap 1 2", "0.5 tap 1", "0.5 poke 1 2", "0.5 tap x 2", "-1 tap 1 2", "1 hold 0 0 -2"}) {
        InputScript s;
        // One action put in beforehand shows whether a failed Parse clears the script or adds to
        // it.
        s.actions.push_back({});
        std::string error;
        EXPECT_FALSE(InputScript::Parse(text, s, error)) << text;
        EXPECT_NE(error.find("line 1"), std::string::npos) << error;
        EXPECT_EQ(s.actions.size(), 1u); // left as it was
    }
}

// Records what the pointer did each frame, in world units.
class PointerProbe : public Component {
public:
    int downs = 0;
    int ups = 0;
    Vec2 lastDown;
    void Update(float) override {
        if (Input::GetMouseButtonDown()) {
            ++downs;
            // Converted in the frame of the press, while mousePosition still belongs to it.
            lastDown = Camera::main()->ScreenToWorldPoint(Input::mousePosition());
        }
        if (Input::GetMouseButtonUp()) {
            ++ups;
        }
    }
};

TEST(Driver, ScriptTouchesArriveAtTheirTimeAndPlace) {
    Input::Reset();
    World world;
    // The probe uses Camera::main() without a null check, so a tagged camera has to be there
    // before the first press.
    SceneObject& cam = world.CreateObject("Main Camera");
    cam.tag = "MainCamera";
    cam.AddComponent<Camera>();
    auto* probe = world.CreateObject("probe").AddComponent<PointerProbe>();
    Driver driver(world);
    InputScript script;
    std::string error;
    ASSERT_TRUE(InputScript::Parse("0.5 tap 1 -2\n1.0 swipe 0 0 1 1 0.2\n", script, error));
    driver.Play(script);
    // The runs add up: 0.45 s stops short of the tap at 0.5, 0.55 s is just past it, and 1.55 s is
    // past the swipe, which starts at 1.0 and lasts 0.2.
    driver.Run(0.45f);
    EXPECT_EQ(probe->downs, 0);
    driver.Run(0.1f);
    EXPECT_EQ(probe->downs, 1);
    EXPECT_NEAR(probe->lastDown.x, 1.0f, 1e-3f);
    EXPECT_NEAR(probe->lastDown.y, -2.0f, 1e-3f);
    driver.Run(1.0f);
    EXPECT_EQ(probe->downs, 2);
    EXPECT_EQ(probe->ups, 2);
}

} // namespace
} // namespace kast
