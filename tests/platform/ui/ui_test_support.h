#pragma once

#include "platform/core/type_registry.h"
#include "platform/core/world.h"
#include "platform/input/input.h"
#include "platform/ui/canvas.h"
#include "platform/ui/ui_system.h"
#include "platform/ui/widget.h"

#include <string>
#include <vector>

namespace kast::test {

// Records the methods bindings and clips call on its object.
class CallLog : public Component {
public:
    std::vector<std::string> calls;

    void Ping() { calls.emplace_back("Ping"); }
    void Say(const std::string& what) { calls.push_back("Say:" + what); }
    template <class M> static void DescribeMethods(M& m) {
        m("Ping", &CallLog::Ping);
        m("Say", &CallLog::Say);
    }
    static void Register() { ComponentRegistry::Register<CallLog>("UITestCallLog"); }
};

// A world with one canvas on a 720x1280 screen (one pixel per canvas unit) and a pointer that
// acts in canvas units.
class UIWorld {
public:
    World world;
    Canvas* canvas = nullptr;

    explicit UIWorld(int screenWidth = 720, int screenHeight = 1280)
        : m_savedWidth(Screen::width), m_savedHeight(Screen::height) {
        Input::Reset();
        Screen::width = screenWidth;
        Screen::height = screenHeight;
        canvas = world.CreateObject("Canvas").AddComponent<Canvas>();
        CallLog::Register();
    }
    ~UIWorld() {
        Input::Reset();
        Screen::width = m_savedWidth;
        Screen::height = m_savedHeight;
    }
    UIWorld(const UIWorld&) = delete;
    UIWorld& operator=(const UIWorld&) = delete;

    // A widget object at a canvas position under `parent` (the canvas when null).
    SceneObject& AddWidget(const std::string& name, Vec2 position, Vec2 size, SceneObject* parent = nullptr) {
        SceneObject& o =
            world.CreateObject(name, parent != nullptr ? &parent->transform : &canvas->transform());
        o.transform.SetLocalPosition(position);
        o.AddComponent<Widget>()->size = size;
        return o;
    }

    UISystem& ui() { return UISystem::Of(world); }

    // Input's screen pixels (origin bottom left) of a canvas point.
    Vec2 ScreenOf(Vec2 canvasPoint) const {
        auto w = static_cast<float>(Screen::width);
        auto h = static_cast<float>(Screen::height);
        float s = canvas->ScaleFor(w, h);
        return {w * 0.5f + canvasPoint.x * s, h * 0.5f + canvasPoint.y * s};
    }

    void Frame() {
        world.Frame(1.0f / 60.0f);
        Input::EndFrame();
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) {
            Frame();
        }
    }
    void Down(Vec2 canvasPoint) { Input::PointerDown(ScreenOf(canvasPoint)); }
    void Move(Vec2 canvasPoint) { Input::PointerMove(ScreenOf(canvasPoint)); }
    void Up(Vec2 canvasPoint) { Input::PointerUp(ScreenOf(canvasPoint)); }

    // Press at `from`, move to `to` over `frames` frames, release there.
    void Drag(Vec2 from, Vec2 to, int frames) {
        Down(from);
        Frame();
        for (int i = 1; i <= frames; ++i) {
            Move(Vec2::Lerp(from, to, static_cast<float>(i) / static_cast<float>(frames)));
            Frame();
        }
        Up(to);
        Frame();
    }
    void Tap(Vec2 canvasPoint) {
        Down(canvasPoint);
        Frame();
        Up(canvasPoint);
        Frame();
    }

private:
    int m_savedWidth;
    int m_savedHeight;
};

} // namespace kast::test
