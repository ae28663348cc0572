/*
 * Plays a chest and a saw against the fixture hero in the mechanics scene. Contacts come from
 * physics, so a test places the hero or spawns lava, runs the harness briefly, then reads the wins
 * and deaths the hero recorded, along with the game state. The hero waits far off at (20, 20)
 * until placed.
 */
#include "mechanics/chest.h"
#include "mechanics/lava_controller.h"
#include "mechanics/object_pooler_manager.h"
#include "mechanics/saw.h"
#include "mech_rig.h"

namespace kast {
namespace {

using testing::MechScene;
using HS = HeroContact::State;

class ChestTest : public MechScene {
protected:
    void SetUp() override {
        // Must come first: it builds the scene and the hero, and sets the game state to PLAYING.
        Open();
        Floor(-1.0f);
        SceneObject* o = h.Spawn("mechanics/chest", {0.0f, -1.0f});
        ASSERT_NE(o, nullptr);
        chest = o->GetComponent<Chest>();
        h.Run(0.3f);
    }
    void Lava(Vec2 at) {
        SceneObject* l = h.Spawn("mechanics/lava", at);
        ASSERT_NE(l, nullptr);
        // Kinematic, so gravity does not pull it away from where the test puts it.
        l->GetComponent<RigidBody2D>()->SetBodyType(RigidBody2D::BodyType::Kinematic);
        h.Run(0.1f);
        // Removed at once so that it cannot touch the chest again in a later step.
        h.world().DestroyImmediate(*l);
    }
    Chest* chest = nullptr;
};

TEST_F(ChestTest, HeroTouchWinsAtOnceAndTheLidOpensAfterwards) {
    PlaceHero({0.55f, -0.5f});
    ASSERT_TRUE(h.driver().RunUntil([&] { return !hero->wins.empty(); }, 0.5f));
    EXPECT_EQ(gm().gameState, GS::WIN);
    EXPECT_TRUE(hero->wins.front());
    EXPECT_EQ(Played("acOpenChest"), 1);
    // Compared with the whole mask because FreezePosition covers both axes; one frozen axis is not
    // enough.
    EXPECT_EQ(chest->rig2d->constraints() & RigidBody2D::FreezePosition, RigidBody2D::FreezePosition);
    SkeletonRenderer& skeleton = *chest->saChest;
    EXPECT_NE(skeleton.state().CurrentName(0), "open");
    h.Run(0.25f);
    EXPECT_EQ(skeleton.state().CurrentName(0), "open");
    EXPECT_FALSE(chest->_pOpenChest->gameObject().activeSelf());
    // The touch reports a win at once and the end of the opening reports one more, hence the count
    // plus one below.
    const size_t winsBefore = hero->wins.size();
    h.Run(1.2f); // the opening has played through
    EXPECT_TRUE(chest->_pOpenChest->gameObject().activeSelf());
    EXPECT_EQ(hero->wins.size(), winsBefore + 1);
}

TEST_F(ChestTest, HeroTouchAfterALossDoesNothing) {
    // Set before the hero arrives, so the touch already finds the level decided.
    gm().gameState = GS::LOSE;
    PlaceHero({0.55f, -0.5f});
    h.Run(0.5f);
    EXPECT_TRUE(hero->wins.empty());
    EXPECT_EQ(gm().gameState, GS::LOSE);
}

TEST_F(ChestTest, LavaBurnsItOnlyWhileTheHeroStandsInAnUndecidedLevel) {
    struct Row {
        HS state;
        GameManager::GAMESTATE game;
        bool burns;
    };
    for (Row row : {Row{HS::PLAYING, GS::PLAYING, true}, Row{HS::RUNNING, GS::PLAYING, false},
                    Row{HS::PLAYING, GS::WIN, false}}) {
        SCOPED_TRACE(static_cast<int>(row.state) * 10 + static_cast<int>(row.game));
        // hasDetect latches on the first touch and a burn deactivates the chest, so both are reset
        // for each row.
        chest->hasDetect = false;
        chest->gameObject().SetActive(true);
        hero->deaths.clear();
        hero->state = row.state;
        gm().gameState = row.game;
        Lava(chest->transform().position() + Vec2{0.0f, 0.7f});
        // The touch is noted even in the rows where nothing burns.
        EXPECT_TRUE(chest->hasDetect);
        EXPECT_EQ(chest->gameObject().activeSelf(), !row.burns);
        // Fatal on a mismatch, since deaths[0] is read next.
        ASSERT_EQ(hero->deaths.size(), row.burns ? 1u : 0u);
        if (row.burns) {
            EXPECT_FALSE(hero->deaths[0]);
        }
    }
    // Touched once while the hero walked: later lava does nothing either.
    hero->deaths.clear();
    // hasDetect is still true from the last row, so conditions that burnt the chest in the first
    // row now do nothing.
    hero->state = HS::PLAYING;
    gm().gameState = GS::PLAYING;
    Lava(chest->transform().position() + Vec2{0.0f, 0.7f});
    EXPECT_TRUE(chest->gameObject().activeSelf());
    EXPECT_TRUE(hero->deaths.empty());
}

TEST_F(ChestTest, BurntChestLeavesAPuffWhenThePoolsExist) {
    // Spawned before the lava, because the puff is taken from ObjectPoolerManager::Instance.
    SceneObject* pools = h.Spawn("mechanics/pool_manager");
    ASSERT_NE(pools, nullptr);
    Lava(chest->transform().position() + Vec2{0.0f, 0.7f});
    EXPECT_FALSE(chest->gameObject().activeSelf());
    // The puff is still showing, as Lava runs only 0.1 s after contact begins.
    EXPECT_TRUE(ObjectPoolerManager::Instance->effectDestroyPooler->CheckPoolerObjectActive());
}

TEST_F(ChestTest, SawKillsTheHeroInAnyStateUntilTheLevelIsWon) {
    SceneObject* s = h.Spawn("mechanics/saw", {-2.0f, 1.0f});
    ASSERT_NE(s, nullptr);
    for (HS state : {HS::PLAYING, HS::RUNNING, HS::DIE}) {
        hero->deaths.clear();
        hero->state = state;
        PlaceHero({-2.0f, 1.0f});
        h.Run(0.1f);
        // Exactly one death per contact, with effect true where lava passes false.
        EXPECT_EQ(hero->deaths, std::vector<bool>{true}) << static_cast<int>(state);
        // Moved away so that the next placement makes a new contact.
        PlaceHero({20.0f, 20.0f});
        h.Run(0.1f);
    }
    hero->deaths.clear();
    gm().gameState = GS::WIN;
    PlaceHero({-2.0f, 1.0f});
    h.Run(0.1f);
    EXPECT_TRUE(hero->deaths.empty());
}

TEST(Saw, TurnsTenDegreesASecondPerUnitOfSpeed) {
    GameHarness h;
    SceneObject* s = h.Spawn("mechanics/saw");
    ASSERT_NE(s, nullptr);
    auto* saw = s->GetComponent<Saw>();
    for (float speed : {1.0f, -3.0f}) {
        // Starts each speed from zero: after one second, 1 gives 10 degrees and -3 gives -30.
        s->transform.SetLocalRotation(0.0f);
        saw->RotationSpeed = speed;
        h.Run(1.0f);
        EXPECT_NEAR(s->transform.localRotation(), 10.0f * speed, 0.01f);
    }
}

} // namespace
} // namespace kast
