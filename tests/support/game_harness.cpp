/*
 * Sets up the process-wide services a scene test needs, then builds a world and its driver on top
 * of them. The constructor installs preferences, clock, random source and audio before the world
 * exists, and the destructor takes things down the other way round. Spawn and Build both create
 * objects in that world through Content and turn each content error into a test failure, without
 * stopping the test.
 */
#include "support/game_harness.h"

#include <gtest/gtest.h>

#include "game/game_registry.h"
#include "game/utils.h"
#include "platform/audio/audio.h"
#include "platform/audio/audio_library.h"
#include "platform/audio/null_audio_backend.h"
#include "platform/content/engine_components.h"
#include "platform/core/random.h"
#include "platform/input/input.h"
#include "platform/store/clocks.h"
#include "platform/store/memory_preference_store.h"
#include "platform/store/preferences.h"

namespace kast {

GameHarness::GameHarness(uint64_t seed) {
    RegisterEngineComponents();
    RegisterGameComponents();
    Content::SetRoot(KAST_CONTENT_DIR);
    Preferences::Use(std::make_unique<MemoryPreferenceStore>());
    auto clock = std::make_unique<FakeClock>(DateTime(2026, 3, 14, 9, 30, 0));
    // The plain pointer is taken before the move hands ownership to Clocks, so clock() is good
    // only while this clock stays installed.
    m_clock = clock.get();
    Clocks::Use(std::move(clock));
    Random::InitState(seed);
    Input::Reset();
    // Progress as on a first launch: level 1, no coins, sound and music on.
    Utils::LoadGameData();
    // Set after the load, so that these two values hold whatever the load put there.
    Utils::currentCoin = 0;
    Utils::cantakegiftdaily = false;
    // The clips are synthesised once per test run; every harness gets a fresh recording backend.
    static std::shared_ptr<AudioLibrary> library = [] {
        auto lib = std::make_shared<AudioLibrary>();
        lib->LoadFile(std::string(KAST_CONTENT_DIR) + "/sounds.json");
        return lib;
    }();
    Audio::UseLibrary(library);
    m_audio = std::make_shared<NullAudioBackend>();
    Audio::Use(m_audio);
    Screen::width = 720;
    Screen::height = 1280;
    m_world = std::make_unique<World>();
    Content::InstallSceneLoader(*m_world);
    m_driver = std::make_unique<Driver>(*m_world);
}

GameHarness::~GameHarness() {
    // The driver was built on the world, so it goes first; the world goes while the services are
    // still installed.
    m_driver.reset();
    m_world.reset();
    Audio::Use(nullptr);
    Clocks::Use(nullptr);
    Preferences::Use(nullptr);
    Input::Reset();
}

SceneObject* GameHarness::Spawn(const std::string& prefab, Vec2 position) {
    ContentErrors errors;
    SceneObject* o = Content::Instantiate(*m_world, prefab, position, nullptr, &errors);
    for (const ContentError& e : errors) {
        ADD_FAILURE() << e.ToString();
    }
    return o;
}

SceneObject* GameHarness::Build(const std::string& json) {
    // With exceptions off, a parse error comes back as a discarded value.
    Json node = Json::parse(json, nullptr, false);
    if (node.is_discarded()) {
        ADD_FAILURE() << "the test's object is not valid JSON";
        return nullptr;
    }
    ContentErrors errors;
    SceneObject* o = Content::Build(*m_world, node, "<test>", nullptr, &errors);
    for (const ContentError& e : errors) {
        ADD_FAILURE() << e.ToString();
    }
    return o;
}

bool GameHarness::LoadScene(const std::string& name) { return m_world->LoadSceneNow(name); }

} // namespace kast
