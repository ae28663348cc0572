#pragma once

#include "platform/content/content.h"
#include "platform/core/log.h"
#include "platform/core/random.h"
#include "platform/core/scene_object.h"
#include "platform/core/time.h"
#include "platform/core/world.h"
#include "platform/input/input.h"
#include "platform/render/camera.h"
#include "platform/render/renderer.h"

#include <cstdlib>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace kast::render_test {

// A world with a main camera that draws into an offscreen surface, so tests can look at the
// pixels a world point ends up on. The view is 10 world units tall, centred on the origin.
class RenderScene {
public:
    static constexpr int kWidth = 180;
    static constexpr int kHeight = 320;
    static constexpr Color kBackground{0.0f, 0.0f, 0.0f, 1.0f};

    RenderScene() : m_oldWidth(Screen::width), m_oldHeight(Screen::height) {
        Screen::width = kWidth;
        Screen::height = kHeight;
        Time::Reset();
        Random::InitState(1);
        SceneObject& eye = world.CreateObject("Main Camera");
        eye.tag = "MainCamera";
        camera = eye.AddComponent<Camera>();
        camera->orthographicSize = 5.0f;
        renderer = CreateRenderer(RendererKind::Surface, kWidth, kHeight, "");
    }
    ~RenderScene() {
        Screen::width = m_oldWidth;
        Screen::height = m_oldHeight;
    }
    RenderScene(const RenderScene&) = delete;
    RenderScene& operator=(const RenderScene&) = delete;

    // Draws the world as it stands and keeps the picture.
    const PixelBuffer& Render() {
        renderer->BeginFrame(kBackground);
        world.Render(*renderer);
        renderer->EndFrame();
        pixels = renderer->ReadPixels();
        return pixels;
    }
    Vec2 ToPixel(Vec2 worldPoint) const {
        return camera->WorldToPixelMatrix(kWidth, kHeight).Apply(worldPoint);
    }
    // The pixel of the last picture under a world point.
    Rgba8 At(Vec2 worldPoint) const {
        Vec2 p = ToPixel(worldPoint);
        return pixels.At(static_cast<int>(p.x), static_cast<int>(p.y));
    }
    // Pixels of the last picture that are not the background.
    int InkCount() const {
        int n = 0;
        for (int y = 0; y < pixels.height; ++y) {
            for (int x = 0; x < pixels.width; ++x) {
                if (!IsBackground(pixels.At(x, y))) {
                    ++n;
                }
            }
        }
        return n;
    }
    static bool IsBackground(Rgba8 p) { return p.r < 4 && p.g < 4 && p.b < 4; }

    World world;
    Camera* camera = nullptr;
    std::unique_ptr<Renderer> renderer;
    PixelBuffer pixels;

private:
    int m_oldWidth;
    int m_oldHeight;
};

inline bool Near(Rgba8 pixel, Color expected, int tolerance = 6) {
    Rgba8 e = Rgba8::From(expected);
    return std::abs(pixel.r - e.r) <= tolerance && std::abs(pixel.g - e.g) <= tolerance &&
           std::abs(pixel.b - e.b) <= tolerance;
}

inline std::string Describe(Rgba8 p) {
    return "(" + std::to_string(p.r) + ", " + std::to_string(p.g) + ", " + std::to_string(p.b) + ")";
}

// Catches warnings and errors written to the engine log while it lives.
class LogCapture {
public:
    LogCapture() {
        Lines().clear();
        log::SetSink([](log::Level level, std::string_view text) {
            if (level != log::Level::Info) {
                Lines().emplace_back(text);
            }
        });
    }
    ~LogCapture() { log::SetSink(nullptr); }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    static std::vector<std::string>& Lines() {
        static std::vector<std::string> lines;
        return lines;
    }
    bool Mentions(const std::string& text) const {
        for (const std::string& line : Lines()) {
            if (line.find(text) != std::string::npos) {
                return true;
            }
        }
        return false;
    }
};

// Points the content folder somewhere else while it lives.
class ContentRoot {
public:
    explicit ContentRoot(const std::string& folder) : m_old(Content::Root()) {
        Content::SetRoot(folder);
        Content::ClearCache();
    }
    ~ContentRoot() {
        Content::SetRoot(m_old);
        Content::ClearCache();
    }
    ContentRoot(const ContentRoot&) = delete;
    ContentRoot& operator=(const ContentRoot&) = delete;

private:
    std::string m_old;
};

} // namespace kast::render_test
