/*
 * Drops single particles onto a floor and checks what they do to each other, to the hero and to
 * the level's outcome. Liquids and lava petrify through ChangeStone(), which changes layer and
 * material at once and the visible look 0.1 s later. Contacts with the hero are read from the
 * deaths and wins the hero records, so cases set the hero and game states before bringing the two
 * together. Burnt gems count down the manager's totalGems, and gas runs on its timeFly timer. The
 * closing scene plays a filled level twice and compares the results.
 */
#include "mechanics/gas_controller.h"
#include "mechanics/gems.h"
#include "mechanics/lava_controller.h"
#include "mechanics/level_authoring.h"
#include "mechanics/spawn_object.h"
#include "mechanics/unit.h"
#include "mechanics/water_collison.h"
#include "mech_rig.h"
#include "platform/core/random.h"
#include "platform/render/sprite_renderer.h"

namespace kast {
namespace {

using testing::MechScene;
using HS = HeroContact::State;

// Loose particles on a floor in the play scene.
class UnitTest : public MechScene {
protected:
    // With the floor at -0.9, particles spawned at -0.8 begin almost at rest, so short runs are
    // enough to settle them.
    void SetUp() override {
        Open();
        Floor(-0.9f);
    }
    // T may be a base class: asking for Unit accepts both the water and the lava prefab, which
    // lets one loop handle either.
    template <class T> T& Particle(const char* prefab, Vec2 at) {
        SceneObject* o = h.Spawn(prefab, at);
        EXPECT_NE(o, nullptr) << prefab;
        T* u = o->GetComponent<T>();
        EXPECT_NE(u, nullptr) << prefab;
        return *u;
    }
    // An unset reference counts as not shown, so a false result does not tell a missing object
    // from a hidden one.
    static bool Shown(const Ref<SceneObject>& o) { return o && o->activeSelf(); }
    static bool LookShown(const Unit& u) { return u.sp && u.sp->gameObject().activeSelf(); }
};

TEST_F(UnitTest, WaterOnLavaTurnsBothToStoneAndThatLavaNoLongerKills) {
    LavaController& lava = Particle<LavaController>("mechanics/lava", {0.0f, -0.8f});
    // The lava settles first, so that the water falls onto a particle at rest.
    h.Run(0.5f);
    WaterCollison& water = Particle<WaterCollison>("mechanics/water", {0.0f, 0.0f});
    ASSERT_TRUE(h.driver().RunUntil([&] { return lava.activeChangeStone; }, 2.0f));
    EXPECT_TRUE(water.activeChangeStone);
    // At once: the stone layer and material; the liquid look stays for 0.1 s.
    for (Unit* u : {static_cast<Unit*>(&lava), static_cast<Unit*>(&water)}) {
        EXPECT_EQ(u->colliderBegin->gameObject().layer(), Unit::kStoneLayer);
        EXPECT_EQ(u->colliderBegin->sharedMaterial().name, gm().matStone.name);
        EXPECT_TRUE(LookShown(*u));
        EXPECT_FALSE(Shown(u->stone));
    }
    // The hero lands on it inside those 0.1 s: petrifying lava no longer burns.
    PlaceHero(lava.transform().position() + Vec2{0.0f, 0.46f});
    // 0.12 s is just past the 0.1 s delay, so the look has switched by now, while the hero arrived
    // before it did.
    h.Run(0.12f);
    for (Unit* u : {static_cast<Unit*>(&lava), static_cast<Unit*>(&water)}) {
        EXPECT_FALSE(LookShown(*u));
        EXPECT_TRUE(Shown(u->stone));
    }
    EXPECT_FALSE(Shown(lava.check)); // the hot skin is gone with the look
    // Half a second more would reveal a death that came late from the same contact.
    h.Run(0.5f);
    EXPECT_TRUE(hero->deaths.empty());
}

TEST_F(UnitTest, LavaKillsAHeroInPlayUntilTheLevelIsWon) {
    struct Row {
        HS state;
        GameManager::GAMESTATE game;
        bool dies;
    };
    // A lost level does not protect a running hero, but a won one protects a hero in play, and a
    // hero already dying is not killed again.
    for (Row row : {Row{HS::PLAYING, GS::PLAYING, true}, Row{HS::RUNNING, GS::PLAYING, true},
                    Row{HS::RUNNING, GS::LOSE, true}, Row{HS::DIE, GS::PLAYING, false},
                    Row{HS::PLAYING, GS::WIN, false}}) {
        // Packs both enums into one number for the failure message: hero state times ten plus game
        // state.
        SCOPED_TRACE(static_cast<int>(row.state) * 10 + static_cast<int>(row.game));
        LavaController& lava = Particle<LavaController>("mechanics/lava", {0.0f, -0.8f});
        h.Run(0.3f);
        hero->deaths.clear();
        hero->state = row.state;
        gm().gameState = row.game;
        // The states are in place before the hero touches the lava, since the contact is judged by
        // what they hold at that time.
        PlaceHero(lava.transform().position() + Vec2{0.0f, 0.46f});
        h.Run(0.2f);
        EXPECT_EQ(!hero->deaths.empty(), row.dies);
        if (row.dies) {
            EXPECT_TRUE(hero->deaths.front()); // with the death effect
        }
        // Moving the hero away before the lava is destroyed gives the next row a new contact
        // instead of a continued one.
        PlaceHero({20.0f, 20.0f});
        h.world().DestroyImmediate(lava.gameObject());
        h.Frames(1);
    }
}

TEST_F(UnitTest, OnlyStonesThatAreNotFallingRocksPetrifyLava) {
    for (const char* name : {"FallingStone", "Rock"}) {
        SCOPED_TRACE(name);
        LavaController& lava = Particle<LavaController>("mechanics/lava", {0.0f, -0.8f});
        h.Run(0.3f);
        SceneObject* rock = h.Spawn("mechanics/stone", {0.0f, 0.0f});
        ASSERT_NE(rock, nullptr);
        ASSERT_EQ(rock->tag, "Tag_Stone");
        // Both rocks come from the same prefab and carry the same tag, so the name alone makes the
        // difference.
        rock->name = name;
        h.Run(1.0f);
        // Converted to a string to compare the text; two char pointers would be compared by
        // address.
        EXPECT_EQ(lava.activeChangeStone, std::string(name) != "FallingStone");
        h.world().DestroyImmediate(lava.gameObject());
        h.world().DestroyImmediate(*rock);
        h.Frames(1);
    }
}

// Petrified lava grows a stone skin that liquids reaching it turn to stone on: the crust spreads.
TEST_F(UnitTest, PetrifiedLavaTurnsTheLiquidsThatReachItToStone) {
    for (const char* prefab : {"mechanics/water", "mechanics/lava"}) {
        SCOPED_TRACE(prefab);
        LavaController& crust = Particle<LavaController>("mechanics/lava", {0.0f, -0.8f});
        crust.ChangeStone();
        // Longer than the 0.1 s change of look, so the stone skin is out before the drop arrives.
        h.Run(0.3f);
        ASSERT_TRUE(Shown(crust.stone));
        Unit& drop = Particle<Unit>(prefab, {0.0f, -0.3f});
        EXPECT_TRUE(h.driver().RunUntil([&] { return drop.activeChangeStone; }, 1.0f));
        h.world().DestroyImmediate(crust.gameObject());
        h.world().DestroyImmediate(drop.gameObject());
        h.Frames(1);
    }
}

TEST_F(UnitTest, PetrificationRunsOnceAndNeverTurnsBack) {
    WaterCollison& water = Particle<WaterCollison>("mechanics/water", {0.0f, -0.8f});
    water.ChangeStone();
    h.Run(0.2f);
    ASSERT_TRUE(Shown(water.stone));
    // Hidden by hand as a probe: if the second ChangeStone() ran again, the skin would reappear
    // within the 0.2 s that follow.
    water.stone->SetActive(false);
    water.ChangeStone(); // a second touch does nothing
    h.Run(0.2f);
    EXPECT_FALSE(Shown(water.stone));
    EXPECT_TRUE(water.activeChangeStone);
}

TEST_F(UnitTest, HeroReachingGemsWinsOnlyWhileTheLevelIsUndecided) {
    for (GS state : {GS::PLAYING, GS::BEGIN, GS::WIN, GS::LOSE}) {
        SCOPED_TRACE(static_cast<int>(state));
        Gems& gem = Particle<Gems>("mechanics/gem", {0.0f, -0.8f});
        h.Run(0.3f);
        hero->wins.clear();
        gm().gameState = state;
        PlaceHero(gem.transform().position() + Vec2{0.0f, 0.48f});
        h.Run(0.2f);
        // BEGIN counts as undecided too, so the hero can win before play has formally started;
        // after WIN or LOSE the contact adds nothing.
        const bool undecided = state == GS::PLAYING || state == GS::BEGIN;
        EXPECT_EQ(!hero->wins.empty(), undecided);
        PlaceHero({20.0f, 20.0f});
        h.world().DestroyImmediate(gem.gameObject());
        h.Frames(1);
    }
}

// Ten gems in a row and a lava drop carried from one to the next.
class GemBurnTest : public UnitTest {
protected:
    // Builds the heap by hand instead of filling it, with gems at x = -2.25 to 2.25 in steps of
    // 0.5. They must be in gGems before the two frames run, because the burnt-gem limit is taken
    // from the heap: 7 for these ten. The lava waits above the row and is kinematic, so gravity
    // does not pull it off the spot where Burn() puts it.
    void Lay() {
        SceneObject& heap = h.world().CreateObject("GemHeap");
        container = heap.AddComponent<SpawnObject>();
        container->_spawnType = SpawnObject::SPAWNTYPE::GEMS;
        for (int i = 0; i < 10; ++i) {
            Gems& g = Particle<Gems>("mechanics/gem", {-2.25f + 0.5f * static_cast<float>(i), -0.8f});
            container->gGems.emplace_back(&g);
            gems.push_back(&g);
        }
        lava = &Particle<LavaController>("mechanics/lava", {0.0f, 3.0f});
        lava->rid->SetBodyType(RigidBody2D::BodyType::Kinematic);
        h.Frames(2);
    }
    // Places the lava right on the gem, then allows three frames for physics to report the contact
    // and the gem to react.
    void Burn(int i) {
        lava->transform().SetPosition(gems[static_cast<size_t>(i)]->transform().position());
        h.Frames(3);
    }
    SpawnObject* container = nullptr;
    std::vector<Gems*> gems;
    LavaController* lava = nullptr;
};

TEST_F(GemBurnTest, SeventhBurntGemOfTenLosesTheLevelWhileTheHeroIsInPlay) {
    struct Row {
        HS state;
        GameManager::GAMESTATE game;
        bool loses;
    };
    for (Row row : {Row{HS::PLAYING, GS::PLAYING, true}, Row{HS::RUNNING, GS::PLAYING, true},
                    Row{HS::PLAYING, GS::WIN, false}, Row{HS::DIE, GS::PLAYING, false}}) {
        SCOPED_TRACE(static_cast<int>(row.state) * 10 + static_cast<int>(row.game));
        // The previous row destroyed its gems, so the old pointers must go before Lay() appends
        // ten new ones; index 0 would otherwise be a dead object.
        gems.clear();
        hero->deaths.clear();
        Lay();
        EXPECT_EQ(gm().totalGems, 7);
        hero->state = row.state;
        gm().gameState = row.game;
        for (int i = 0; i < 6; ++i) {
            Burn(i);
            EXPECT_FALSE(gems[static_cast<size_t>(i)]->gameObject().activeSelf());
            EXPECT_EQ(gems[static_cast<size_t>(i)]->gameObject().layer(), 0);
        }
        // Six burns take the limit from 7 to 1 with no loss; the seventh brings it to 0. The count
        // falls in every row, and the hero and game states decide whether reaching 0 kills.
        EXPECT_EQ(gm().totalGems, 1);
        EXPECT_TRUE(hero->deaths.empty());
        Burn(6);
        EXPECT_EQ(gm().totalGems, 0);
        // Fatal on purpose, because deaths[0] is read next and must exist in a losing row.
        ASSERT_EQ(hero->deaths.size(), row.loses ? 1u : 0u);
        if (row.loses) {
            EXPECT_FALSE(hero->deaths[0]); // lost without the hero's death effect
        }
        EXPECT_TRUE(gems[7]->gameObject().activeSelf());
        for (Gems* g : gems) {
            h.world().DestroyImmediate(g->gameObject());
        }
        h.world().DestroyImmediate(lava->gameObject());
        h.world().DestroyImmediate(container->gameObject());
        h.Frames(1);
    }
}

TEST_F(UnitTest, GasSetUpPicksItsGravityFromIsGravity) {
    for (bool floats : {true, false}) {
        GasController& gas = Particle<GasController>("mechanics/gas", {0.0f, 1.0f});
        gas.isGravity = floats;
        // Run again after changing the flag, because the gravity scale is chosen in this call: 0
        // when isGravity is true, 0.1 when it is false.
        gas.BeginCreateGas();
        EXPECT_FLOAT_EQ(gas.rid->gravityScale(), floats ? 0.0f : 0.1f);
        EXPECT_GE(gas.ranGas, 0.5f);
        EXPECT_LE(gas.ranGas, 1.0f);
        EXPECT_FLOAT_EQ(gas.transform().localScale().x, gas.ranGas);
        EXPECT_GE(gas.speedMove, 1.0f);
        EXPECT_LE(gas.speedMove, 1.5f);
        const float y = gas.transform().position().y;
        gas.timeFly = 100.0f; // no drift in the way
        h.Run(1.0f);
        if (floats) {
            EXPECT_NEAR(gas.transform().position().y, y, 1e-3f);
        } else {
            EXPECT_LT(gas.transform().position().y, y - 0.1f);
        }
        h.world().DestroyImmediate(gas.gameObject());
    }
}

TEST_F(UnitTest, GasDriftsAlongTheWayItFacedThenTurnsEverySecond) {
    GasController& gas = Particle<GasController>("mechanics/gas", {0.0f, 1.0f});
    gas.isGravity = true;
    gas.BeginCreateGas();
    gas.timeFly = 0.0f;
    // A quarter turn anticlockwise points the particle's up direction along negative x, so the
    // launch should give a velocity of -speedMove in x and none in y.
    gas.transform().SetRotation(90.0f); // facing left
    gas.OnUpdate(1.0f / 60.0f);
    EXPECT_NEAR(gas.rid->velocity().x, -gas.speedMove, 1e-4f);
    EXPECT_NEAR(gas.rid->velocity().y, 0.0f, 1e-4f);
    EXPECT_FLOAT_EQ(gas.timeFly, 1.0f);
    const float turned = gas.transform().rotation();
    gas.OnUpdate(0.5f);
    EXPECT_FLOAT_EQ(gas.transform().rotation(), turned); // half a second: no new way yet
    // The two halves add up to exactly 1, bringing the timer to 0. That already counts as run out,
    // so the gas launches again and the timer is back at 1.
    gas.OnUpdate(0.5f);
    EXPECT_FLOAT_EQ(gas.timeFly, 1.0f);
}

TEST_F(UnitTest, GasKillsAHeroInPlay) {
    GasController& gas = Particle<GasController>("mechanics/gas", {0.0f, -0.8f});
    // A long timer keeps the gas from drifting away before the hero is placed on it.
    gas.timeFly = 100.0f;
    h.Run(0.3f);
    PlaceHero(gas.transform().position() + Vec2{0.0f, 0.48f});
    h.Run(0.2f);
    ASSERT_FALSE(hero->deaths.empty());
    EXPECT_TRUE(hero->deaths.front());
}

TEST_F(UnitTest, GemLookComesFromItsList) {
    Gems& gem = Particle<Gems>("mechanics/gem", {0.0f, 0.0f});
    ASSERT_EQ(gem.spriteGem.size(), 3u);
    // The look is drawn at random, so twenty draws test the range 0 to 2 and that the sprite
    // matches the index each time.
    for (int i = 0; i < 20; ++i) {
        gem.DisableSprite();
        ASSERT_GE(gem.randomDisplayEffect, 0);
        ASSERT_LT(gem.randomDisplayEffect, 3);
        EXPECT_EQ(static_cast<SpriteRenderer*>(gem.sp.Get())->sprite,
                  gem.spriteGem[static_cast<size_t>(gem.randomDisplayEffect)]);
    }
    gem.spriteGem.clear();
    // 7 lies outside what three sprites could give, so finding it unchanged proves that an empty
    // list skips the draw.
    gem.randomDisplayEffect = 7;
    gem.DisableSprite();
    EXPECT_EQ(gem.randomDisplayEffect, 7);
}

TEST(GemsSound, AppearSoundPlaysShortlyAfterStartAndIsSkippedWithoutASoundManager) {
    for (bool withSound : {true, false}) {
        testing::FakeServices services;
        GameHarness h;
        testing::PlayRig::Install(h.world(), testing::PlayRig::Options{.isTest = true, .withSound = withSound});
        ASSERT_NE(h.Spawn("mechanics/gem"), nullptr);
        h.Frames(3);
        auto appear = [&h] {
            // Any of the three clips may be the one played, so their counts are added and the sum
            // must be exactly 1.
            return h.audio().CountPlayed("acCoinApear0") + h.audio().CountPlayed("acCoinApear1") +
                   h.audio().CountPlayed("acCoinApear2");
        };
        EXPECT_EQ(appear(), 0);
        h.Run(0.2f);
        EXPECT_EQ(appear(), withSound ? 1 : 0);
    }
}

} // namespace
} // namespace kast

namespace kast {
namespace {

// Water poured onto lava through a pulled pin: the same filled level, pull and seed give the
// same crust, particle for particle.
TEST(MatterScene, SamePullOnTheSameLevelGivesTheSameStoneTwice) {
    // Builds everything anew on each call and returns every particle's stone flag and position,
    // inactive ones included. The fill seed is fixed at 11 and the tap and run times are the same,
    // so two calls should differ in nothing.
    auto play = [] {
        testing::FakeServices services;
        GameHarness h(3);
        testing::PlayRig::Install(h.world(), testing::PlayRig::Options{.isTest = true});
        EXPECT_NE(h.Spawn("mechanics/touch_manager"), nullptr);
        SceneObject* level = h.Spawn("levels/fixtures/mech_water_lava.json");
        EXPECT_NE(level, nullptr);
        LevelAuthoring::FillContainers(*level, 11);
        h.Run(1.5f); // the heaps settle
        h.Tap({0.2f, 0.6f});
        h.Run(3.0f);
        std::vector<std::pair<bool, Vec2>> out;
        for (Unit* u : level->GetComponentsInChildren<Unit>(true)) {
            out.emplace_back(u->activeChangeStone, u->transform().position());
        }
        return out;
    };
    const auto first = play();
    int stones = 0;
    for (const auto& particle : first) {
        stones += particle.first ? 1 : 0;
    }
    EXPECT_GT(stones, 20) << "the water never reached the lava";
    EXPECT_LT(stones, static_cast<int>(first.size())) << "some water stays liquid on top";
    // Flags and positions are compared exactly and in order, so the smallest drift in the
    // simulation between the two runs fails the test.
    EXPECT_EQ(first, play());
}

} // namespace
} // namespace kast
