/*
 * Feeds hand-made SDL events to WindowState and checks when the game counts as playing or visible,
 * and which lifecycle calls reach the components of the world. No window is opened: the events are
 * passed straight to Handle, and a probe component notes the calls in the order they come. A
 * second test checks which key and modifier pairs switch to fullscreen.
 */
#include "platform/app/window_state.h"
#include "platform/core/world.h"

#include <SDL.h>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace kast {
namespace {

// Writes down the lifecycle calls it hears.
class LifecycleProbe : public Component {
public:
    // Kept in order of arrival, so a test can check both the sequence and that no call came twice.
    std::vector<std::string> heard;
    void OnApplicationPause(bool paused) override { heard.push_back(paused ? "pause" : "resume"); }
    void OnApplicationFocus(bool focused) override { heard.push_back(focused ? "focus" : "blur"); }
};

// SDL reports window changes under the one type SDL_WINDOWEVENT and tells them apart by
// window.event; app events, built below, carry their meaning in the type itself.
SDL_Event WindowEvent(Uint8 what) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = what;
    return e;
}

SDL_Event AppEvent(Uint32 type) {
    SDL_Event e{};
    e.type = type;
    return e;
}

TEST(WindowState, PausesWhileMinimisedHiddenOrUnfocusedAndResumesOnce) {
    World world;
    auto* probe = world.CreateObject("probe").AddComponent<LifecycleProbe>();
    WindowState state;
    EXPECT_TRUE(state.Playing());

    EXPECT_TRUE(state.Handle(WindowEvent(SDL_WINDOWEVENT_FOCUS_LOST), world));
    EXPECT_FALSE(state.Playing());
    EXPECT_TRUE(state.Visible()) << "another window in front: still drawn, not played";
    // Asking also clears the answer, so a caller acts once on each pause; TakeResumed works the
    // same way.
    EXPECT_TRUE(state.TakePaused());
    EXPECT_FALSE(state.TakePaused()) << "told once";
    state.Handle(WindowEvent(SDL_WINDOWEVENT_MINIMIZED), world);
    EXPECT_FALSE(state.Visible());
    // Lost focus and being minimised are separate reasons to pause. Giving back one must not
    // resume the game while the other still holds.
    state.Handle(WindowEvent(SDL_WINDOWEVENT_FOCUS_GAINED), world);
    EXPECT_FALSE(state.Playing()) << "focused but still minimised";
    EXPECT_FALSE(state.TakeResumed());
    state.Handle(WindowEvent(SDL_WINDOWEVENT_RESTORED), world);
    EXPECT_TRUE(state.Playing());
    EXPECT_TRUE(state.TakeResumed());
    EXPECT_FALSE(state.TakeResumed());
    // Minimising an already paused game adds no second "pause", and "resume" waits for the
    // restore, after "focus".
    EXPECT_EQ(probe->heard, (std::vector<std::string>{"blur", "pause", "focus", "resume"}));

    // A phone sending the app to the background and back.
    probe->heard.clear();
    state.Handle(AppEvent(SDL_APP_WILLENTERBACKGROUND), world);
    EXPECT_FALSE(state.Playing());
    state.Handle(AppEvent(SDL_APP_DIDENTERFOREGROUND), world);
    EXPECT_TRUE(state.Playing());
    // These app events pause and resume by themselves, without any focus call.
    EXPECT_EQ(probe->heard, (std::vector<std::string>{"pause", "resume"}));

    // Other events are not its business.
    EXPECT_FALSE(state.Handle(AppEvent(SDL_MOUSEMOTION), world));
}

TEST(WindowState, KnowsTheFullscreenKeys) {
    struct Case {
        SDL_Keycode key;
        Uint16 mod;
        bool fullscreen;
    };
    // Return needs Alt, on either side of the keyboard, and F needs Ctrl and the GUI key together;
    // the false rows drop a modifier or use a neighbouring key.
    const Case cases[] = {
        {SDLK_F11, KMOD_NONE, true},           {SDLK_RETURN, KMOD_LALT, true},
        {SDLK_KP_ENTER, KMOD_RALT, true},      {SDLK_f, KMOD_LCTRL | KMOD_LGUI, true},
        {SDLK_RETURN, KMOD_NONE, false},       {SDLK_f, KMOD_LCTRL, false},
        {SDLK_ESCAPE, KMOD_NONE, false},       {SDLK_F12, KMOD_NONE, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(WindowState::IsFullscreenKey(c.key, c.mod), c.fullscreen) << SDL_GetKeyName(c.key) << " " << c.mod;
    }
}

} // namespace
} // namespace kast
