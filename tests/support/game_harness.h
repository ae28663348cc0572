#pragma once

#include <memory>
#include <string>

#include "platform/app/driver.h"
#include "platform/audio/null_audio_backend.h"
#include "platform/content/content.h"
#include "platform/core/world.h"
#include "platform/store/fake_clock.h"

namespace kast {

// A headless game for scene tests: a fresh world with every component type registered, the
// real content folder, an in-memory preference store, a fake clock, a seeded random source and
// a 720x1280 screen. Acts as the player through the driver (world points, 60 frames a second).
class GameHarness {
public:
    explicit GameHarness(uint64_t seed = 1);
    ~GameHarness();
    GameHarness(const GameHarness&) = delete;
    GameHarness& operator=(const GameHarness&) = delete;

    World& world() { return *m_world; }
    Driver& driver() { return *m_driver; }
    FakeClock& clock() { return *m_clock; }
    // What was played, in order, since the harness began.
    NullAudioBackend& audio() { return *m_audio; }

    // Builds a template from content (or fails the test with its errors).
    SceneObject* Spawn(const std::string& prefab, Vec2 position = {});
    // Builds an object described in the test itself.
    SceneObject* Build(const std::string& json);
    // Loads a scene file as the game would.
    bool LoadScene(const std::string& name);

    void Run(float seconds) { m_driver->Run(seconds); }
    void Frames(int n) { m_driver->Frames(n); }
    void Tap(Vec2 p) { m_driver->Tap(p); }
    void Swipe(Vec2 from, Vec2 to, float seconds = 0.15f) { m_driver->Swipe(from, to, seconds); }

private:
    std::unique_ptr<World> m_world;
    std::unique_ptr<Driver> m_driver;
    FakeClock* m_clock = nullptr;
    std::shared_ptr<NullAudioBackend> m_audio;
};

} // namespace kast
