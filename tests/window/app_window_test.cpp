#include "platform/app/app.h"
#include "platform/audio/audio.h"
#include "platform/core/component.h"
#include "platform/core/world.h"

#include <SDL.h>
#include <atomic>
#include <gtest/gtest.h>

namespace kast {
namespace {

// Counts the physics steps it is given, for a timer thread to read.
class StepCounter : public Component {
public:
    static inline std::atomic<int> steps{0};
    void FixedUpdate() override { ++steps; }
};

struct Timeline {
    std::atomic<int> atBlur{-1};
    std::atomic<int> beforeFocus{-1};
    std::atomic<int> afterFocus{-1};
    std::atomic<bool> audioHeld{false};
};

void Push(Uint8 windowEvent) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = windowEvent;
    SDL_PushEvent(&e);
}

Uint32 Blur(Uint32, void* p) {
    static_cast<Timeline*>(p)->atBlur = StepCounter::steps.load();
    Push(SDL_WINDOWEVENT_FOCUS_LOST);
    return 0;
}

Uint32 Focus(Uint32, void* p) {
    auto* t = static_cast<Timeline*>(p);
    t->beforeFocus = StepCounter::steps.load();
    t->audioHeld = Audio::Backend().AllPaused();
    Push(SDL_WINDOWEVENT_FOCUS_GAINED);
    return 0;
}

Uint32 Quit(Uint32, void* p) {
    static_cast<Timeline*>(p)->afterFocus = StepCounter::steps.load();
    SDL_Event quit{};
    quit.type = SDL_QUIT; // as closing the window does
    SDL_PushEvent(&quit);
    return 0;
}

// A window that loses the focus stops stepping the world and holds its sound, and takes up again
// where it was when the focus comes back.
TEST(AppWindow, LosingTheFocusPausesTheGameAndRegainingItResumes) {
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_TIMER), 0) << "needs a display: run under xvfb-run";
    AppOptions options;
    options.width = 180;
    options.height = 320;
    App app(options);
    app.world().CreateObject("counter").AddComponent<StepCounter>();
    Timeline t;
    SDL_AddTimer(400, &Blur, &t);
    SDL_AddTimer(1000, &Focus, &t);
    SDL_AddTimer(1500, &Quit, &t);
    EXPECT_EQ(app.RunWindow("Kast pause test"), 0);
    // A few steps may still run in the frame that sees the event; none in the half second after.
    EXPECT_GT(t.atBlur.load(), 0);
    EXPECT_LE(t.beforeFocus.load(), t.atBlur.load() + 5);
    EXPECT_TRUE(t.audioHeld.load());
    EXPECT_GT(t.afterFocus.load(), t.beforeFocus.load() + 5);
    EXPECT_FALSE(Audio::Backend().AllPaused());
}

} // namespace
} // namespace kast
