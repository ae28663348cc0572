/*
 * Keeps one frame's input in a single static state: feeding calls set flags, queries read them,
 * and EndFrame drops the edges while held and position carry over. Edges are stored apart from the
 * held state, so a press and release inside one frame leave down and up both true with held false.
 */
#include "platform/input/input.h"

#include <array>

namespace kast {

int Screen::width = 720;
int Screen::height = 1280;
int Screen::calmFrameRate = 0;

namespace {
struct State {
    bool held = false;
    bool down = false;
    bool up = false;
    Vec2 position;
    // One slot per Key value, indexed by the enumerator; a tenth key needs a larger array, or its
    // access lands outside.
    std::array<bool, 9> keys{};
};
State g_state;
} // namespace

bool Input::GetMouseButtonDown(int button) { return button == 0 && g_state.down; }
bool Input::GetMouseButton(int button) { return button == 0 && g_state.held; }
bool Input::GetMouseButtonUp(int button) { return button == 0 && g_state.up; }
Vec2 Input::mousePosition() { return g_state.position; }
bool Input::GetKeyDown(Key key) { return g_state.keys[static_cast<size_t>(key)]; }
bool Input::anyKeyDown() {
    for (bool k : g_state.keys) {
        if (k) {
            return true;
        }
    }
    return g_state.down;
}

void Input::PointerDown(Vec2 screen) {
    g_state.position = screen;
    g_state.held = true;
    g_state.down = true;
}

void Input::PointerMove(Vec2 screen) { g_state.position = screen; }

void Input::PointerUp(Vec2 screen) {
    g_state.position = screen;
    g_state.held = false;
    g_state.up = true;
}

void Input::KeyDown(Key key) { g_state.keys[static_cast<size_t>(key)] = true; }

void Input::EndFrame() {
    g_state.down = false;
    g_state.up = false;
    g_state.keys.fill(false);
}

void Input::Reset() { g_state = State{}; }

} // namespace kast
