/*
 * Plays particle effects in a small world, stepping it at 60 frames a second, and checks particle
 * counts and positions against burst times and lifetimes. The first tests set the fields in code;
 * those on the fixture load presets from the content folder, alone or through content JSON. Fields
 * must be set after AddEffect and before the next frame, because the first update emits with what
 * it finds.
 */
#include "platform/core/type_registry.h"
#include "platform/render/particle_effect.h"
#include "platform/render/render_test_scene.h"

#include <algorithm>
#include <gtest/gtest.h>

namespace kast {
namespace {

using render_test::ContentRoot;
using render_test::LogCapture;
using render_test::RenderScene;

constexpr float kFrame = 1.0f / 60.0f;

// An effect made in code: AddComponent wakes it at once, so it plays on the next update with
// whatever is set before then.
ParticleEffect* AddEffect(RenderScene& scene, Vec2 at) {
    SceneObject& o = scene.world.CreateObject("effect");
    o.transform.SetPosition(at);
    return o.AddComponent<ParticleEffect>();
}

// Reads the game's own effect presets, wherever an earlier test left the content folder.
class ParticleEffectTest : public ::testing::Test {
protected:
    // Set up before each test body and put back after it, so these tests neither depend on nor
    // disturb the content folder of others.
    ContentRoot root{KAST_CONTENT_DIR};
};

// Playing and being alive are separate states: the cycle ends after duration, while particles
// already out live on for their own lifetime.
TEST(ParticleEffect, BurstSpawnsItsCountDiesAfterItsLifetimeAndStops) {
    RenderScene scene;
    ParticleEffect* fx = AddEffect(scene, {1, 1});
    fx->burstCount = 12;
    fx->duration = 0.2f;
    // An equal minimum and maximum leaves no random spread, so all twelve particles expire
    // together.
    fx->lifetime = {0.5f, 0.5f};
    fx->startSpeed = {0, 0};
    fx->deactivateOnFinish = true;
    EXPECT_TRUE(fx->isPlaying());
    scene.world.Frame(kFrame);
    EXPECT_EQ(fx->particleCount(), 12);
    EXPECT_EQ(fx->ParticlePosition(0), (Vec2{1, 1}));
    // About 0.27 s in: past the 0.2 s cycle but short of the 0.5 s lifetime.
    scene.world.RunFor(0.25f, kFrame);
    EXPECT_FALSE(fx->isPlaying()); // the cycle is over; its particles still show
    EXPECT_EQ(fx->particleCount(), 12);
    EXPECT_TRUE(fx->gameObject().activeSelf());
    // About 0.57 s in, so the last particle is gone and the effect may deactivate its object.
    scene.world.RunFor(0.3f, kFrame);
    EXPECT_EQ(fx->particleCount(), 0);
    EXPECT_FALSE(fx->IsAlive());
    // Played out, a pooled effect hands itself back; activating it again plays it again.
    EXPECT_FALSE(fx->gameObject().activeSelf());
    fx->gameObject().SetActive(true);
    scene.world.Frame(kFrame);
    EXPECT_EQ(fx->particleCount(), 12);
}

TEST(ParticleEffect, MovesUnderGravityAndBurstsAtItsTimes) {
    RenderScene scene;
    ParticleEffect* fx = AddEffect(scene, {0, 0});
    fx->burstCount = 4;
    fx->bursts = 3;
    fx->burstInterval = 0.1f;
    fx->duration = 1.0f;
    fx->lifetime = {2, 2};
    fx->startSpeed = {1, 1};
    fx->angle = 0;
    fx->spread = 0;
    fx->gravityModifier = 1;
    scene.world.Frame(kFrame);
    EXPECT_EQ(fx->particleCount(), 4);
    // Bursts fall at 0, 0.1 and 0.2 s. The first frame took about 0.017 s, so this run ends near
    // 0.117 s, with two bursts out, and the next near 0.217 s, with three. With 2 s lifetimes none
    // has died, and the counts simply add up.
    scene.world.RunFor(0.1f, kFrame);
    EXPECT_EQ(fx->particleCount(), 8);
    scene.world.RunFor(0.1f, kFrame);
    EXPECT_EQ(fx->particleCount(), 12);
    // The first ones flew right at 1 unit/s and fell: about 0.22 s in, x ~ 0.22, y ~ -g t^2 / 2.
    Vec2 p = fx->ParticlePosition(0);
    EXPECT_NEAR(p.x, 0.22f, 0.03f);
    EXPECT_NEAR(p.y, -0.5f * 9.81f * 0.22f * 0.22f, 0.04f);
}

TEST(ParticleEffect, LoopKeepsPlayingUntilStopped) {
    RenderScene scene;
    ParticleEffect* fx = AddEffect(scene, {0, 0});
    fx->loop = true;
    fx->duration = 0.3f;
    fx->burstCount = 5;
    fx->lifetime = {0.2f, 0.2f};
    scene.world.RunFor(2.0f, kFrame);
    EXPECT_TRUE(fx->isPlaying());
    // At 2.0 s the seventh 0.3 s cycle is 0.2 s old, just when its particles, which live 0.2 s,
    // run out. Another 0.1 s brings the start of the next cycle, where there is a new burst to
    // count.
    scene.world.RunFor(0.1f, kFrame);
    EXPECT_GT(fx->particleCount(), 0);
    // A plain Stop ends emission and lets living particles age out, which 0.4 s covers; Stop(true)
    // further down removes them at once.
    fx->Stop();
    EXPECT_FALSE(fx->isPlaying());
    scene.world.RunFor(0.4f, kFrame);
    EXPECT_EQ(fx->particleCount(), 0);
    fx->Play();
    scene.world.Frame(kFrame);
    EXPECT_EQ(fx->particleCount(), 5);
    fx->Stop(true);
    EXPECT_EQ(fx->particleCount(), 0);
}

TEST_F(ParticleEffectTest, TheSameSeedReplaysTheSameParticles) {
    auto run = [](uint64_t seed) {
        RenderScene scene;
        // Must come after the scene, whose constructor seeds the generator with 1, and before the
        // effect draws its first random number. Otherwise each run would replay the same seed.
        Random::InitState(seed);
        ParticleEffect* fx = AddEffect(scene, {0, 0});
        fx->UsePreset("blood");
        scene.world.RunFor(0.3f, kFrame);
        std::vector<Vec2> out;
        for (int i = 0; i < fx->particleCount(); ++i) {
            out.push_back(fx->ParticlePosition(i));
        }
        return out;
    };
    std::vector<Vec2> first = run(11);
    ASSERT_FALSE(first.empty());
    // Compared exactly: a replay has to repeat the same draws in the same order, not merely look
    // alike.
    EXPECT_EQ(run(11), first);
    EXPECT_NE(run(12), first);
}

TEST_F(ParticleEffectTest, EveryPresetLoadsAndShows) {
    std::vector<std::string> names = ParticleEffect::PresetNames();
    for (const char* wanted : {"hearts", "blood", "smoke", "splash", "coinBurst", "waterFireSteam",
                               "destroyPuff", "sparkle", "fireworks"}) {
        EXPECT_NE(std::find(names.begin(), names.end(), wanted), names.end()) << wanted;
    }
    // Goes through all the presets found, not only the names above, so a newly added preset is
    // checked too.
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        RenderScene scene;
        LogCapture log;
        ParticleEffect* fx = AddEffect(scene, {0, 0});
        ContentErrors errors;
        EXPECT_TRUE(fx->UsePreset(name, &errors));
        // The message is built only when the check fails, so front() is not called on an empty
        // list.
        EXPECT_TRUE(errors.empty()) << errors.front().ToString();
        scene.world.RunFor(0.2f, kFrame);
        EXPECT_GT(fx->particleCount(), 0);
        scene.Render();
        EXPECT_GT(scene.InkCount(), 10);
        EXPECT_TRUE(LogCapture::Lines().empty()) << LogCapture::Lines().front();
    }
}

TEST_F(ParticleEffectTest, ContentFieldsOverrideThePresetAndCopiesKeepBoth) {
    // Content names components by type string, so the type has to be registered before Build can
    // make one from the node.
    ComponentRegistry::Register<ParticleEffect>("ParticleEffect");
    RenderScene scene;
    Json node = Json::parse(R"({"name": "Blood", "components": [
        {"type": "ParticleEffect", "preset": "blood", "burstCount": 3, "sortingLayer": "Overlay"}]})");
    ContentErrors errors;
    SceneObject* o = Content::Build(scene.world, node, "test", nullptr, &errors);
    ASSERT_NE(o, nullptr) << (errors.empty() ? "" : errors.front().ToString());
    auto* fx = o->GetComponent<ParticleEffect>();
    ASSERT_NE(fx, nullptr);
    // The node's own value wins over the preset's, while the fields it leaves out, such as
    // gravityModifier below, keep what the preset gave.
    EXPECT_EQ(fx->burstCount, 3);
    EXPECT_EQ(fx->sortingLayer, "Overlay");
    EXPECT_EQ(fx->gravityModifier, 1.0f); // from the preset
    EXPECT_EQ(fx->colors.size(), 4u);
    SceneObject* copy = Content::Clone(*o, {2, 2});
    ASSERT_NE(copy, nullptr);
    auto* copied = copy->GetComponent<ParticleEffect>();
    EXPECT_EQ(copied->preset, "blood");
    EXPECT_EQ(copied->burstCount, 3);
    EXPECT_EQ(copied->gravityModifier, 1.0f);

    LogCapture log;
    ParticleEffect* plain = AddEffect(scene, {0, 0});
    // An odd value set beforehand shows that a failed UsePreset resets the settings rather than
    // leaving them as they were.
    plain->burstCount = 99;
    EXPECT_FALSE(plain->UsePreset("no_such_effect"));
    EXPECT_TRUE(log.Mentions("no_such_effect"));
    EXPECT_EQ(plain->burstCount, ParticleSettings{}.burstCount); // defaults, not half of anything
}

} // namespace
} // namespace kast
