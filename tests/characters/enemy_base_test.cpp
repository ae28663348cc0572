/*
 * Sets enemies against the hero, swords, traps and falling weights on a CharsStage and reads off
 * the outcome. Each test, and each pass of a loop inside one, builds a fresh stage, so kill
 * counts, enemy lists and game state start anew. Time moves only while the harness runs frames, so
 * the checks after a run all see the same moment. The stage's key pin keeps the hero standing
 * until PullLastKeyPin empties the level's list, which leaves the first move to the enemy.
 */
#include "characters/enemy_base.h"
#include "chars_stage.h"

namespace kast {
namespace {

using namespace testing::chars;

// Matches by address, so two enemies made from one template are still told apart.
bool InList(const std::vector<Ref<EnemyBase>>& list, const EnemyBase& e) {
    return std::any_of(list.begin(), list.end(), [&](const Ref<EnemyBase>& r) { return r.Get() == &e; });
}

TEST(EnemyBase, AMeleeEnemyRunsAtTheHeroItSeesAndKillsIt) {
    CharsStage s;
    PlayerManager& hero = s.Hero(-1.8f); // held by the key pin
    EnemyBase& enemy = s.Enemy("enemy_melee", 1.2f);
    s.h.Run(0.3f);
    EXPECT_TRUE(InList(s.level().lstAllEnemies, enemy));
    EXPECT_EQ(CharsStage::Anim(enemy), "run");
    // Negative because the hero stands at the lower x: the enemy runs left at its full moveSpeed.
    EXPECT_NEAR(enemy.rig->velocity().x, -enemy.moveSpeed, 0.01f);

    // RunUntil tests the condition before every frame and stops as soon as it holds, so the checks
    // below see the moment of the blow and not some later pose.
    ASSERT_TRUE(s.RunUntil([&] { return hero.pState == PS::DIE; }, 4.0f));
    EXPECT_EQ(CharsStage::Anim(enemy), "attack");
    EXPECT_LT(enemy.transform().position().x - hero.transform().position().x, 0.8f); // struck within reach
    EXPECT_EQ(s.gm().gameState, GS::LOSE);
    EXPECT_EQ(CharsStage::Anim(hero), "death");
    EXPECT_TRUE(PlayRig::Active(hero.skull));
    EXPECT_TRUE(s.Played("acMeleeAttack"));
    // The loss is reported 0.1 s after the death and the banner goes 0.5 s after that; 0.7 s
    // covers both.
    s.h.Run(0.7f);
    EXPECT_TRUE(s.Reported());
}

TEST(EnemyBase, APinOrAnObstacleHidesTheHeroUntilItGoes) {
    for (const char* tag : {"StickBarrie", "Chan"}) {
        SCOPED_TRACE(tag);
        CharsStage s;
        s.Hero(-1.8f);
        EnemyBase& enemy = s.Enemy("enemy_melee", 1.2f);
        // Reaches from the floor to 2 units above it, halfway between the two. The pin goes on
        // layer 8 and the obstacle on layer 0, so both layers have to block the enemy's sight.
        SceneObject* cover =
            s.Box("Cover", tag, std::string(tag) == "Chan" ? 0 : 8, {0.0f, kFloor + 1.0f}, {0.18f, 2.0f});
        s.h.Run(1.0f);
        EXPECT_EQ(CharsStage::Anim(enemy), "idle");
        EXPECT_NEAR(enemy.transform().position().x, 1.2f, 0.01f);
        // The hero has not moved, so the missing cover is the only thing that can set the enemy
        // running.
        cover->SetActive(false);
        s.h.Run(0.2f);
        EXPECT_EQ(CharsStage::Anim(enemy), "run");
    }
}

TEST(EnemyBase, AnEnemyInTheAirNeitherSeesNorStrikesUntilItLands) {
    CharsStage s;
    s.Hero(-1.8f);
    // Spawned directly because Enemy() puts its character on the floor. This one starts 2.5 units
    // up: still falling at 0.3 s, landed by 0.9 s.
    auto& enemy = *s.h.Spawn("characters/enemy_melee", {1.2f, kFloor + 2.5f})->GetComponent<EnemyBase>();
    s.h.Run(0.3f);
    EXPECT_FALSE(enemy.hitDown);
    EXPECT_EQ(CharsStage::Anim(enemy), "idle");
    EXPECT_NEAR(enemy.rig->velocity().x, 0.0f, 0.01f);
    s.h.Run(0.6f);
    EXPECT_TRUE(enemy.hitDown);
    EXPECT_EQ(CharsStage::Anim(enemy), "run");
}

TEST(EnemyBase, AMeleeEnemyDiesToTheHeroCarryingTheSword) {
    CharsStage s;
    PlayerManager& hero = s.Hero(-1.8f);
    s.h.Spawn("characters/sword", {-1.5f, kFloor + 2.35f}); // against the hero's body
    EnemyBase& enemy = s.Enemy("enemy_melee", 1.2f);
    // The swing and the death are waited for separately: when the swing starts the enemy must
    // still be alive and standing idle, and the blow has to land within the next half second.
    ASSERT_TRUE(s.RunUntil([&] { return CharsStage::Anim(hero) == "attack"; }, 4.0f));
    EXPECT_TRUE(hero.isTakeSword);
    EXPECT_EQ(CharsStage::Anim(enemy), "idle"); // it stops and lets the hero strike
    ASSERT_TRUE(s.RunUntil([&] { return enemy._charStage == ES::DIE; }, 0.5f));
    EXPECT_EQ(hero.pState, PS::PLAYING);
    EXPECT_EQ(s.gm().enemyKill, 1);
    // A dead enemy must leave the level's list, since an empty list is what a kill level is won
    // by.
    EXPECT_FALSE(InList(s.level().lstAllEnemies, enemy));
    EXPECT_FALSE(PlayRig::Active(enemy.body));
    EXPECT_FALSE(PlayRig::Active(enemy.head));
    EXPECT_TRUE(PlayRig::Active(enemy.skull));
    EXPECT_EQ(CharsStage::Anim(enemy), "death");
    EXPECT_TRUE(s.Played("acEnemyDie"));
    s.h.Run(1.0f);
    EXPECT_EQ(CharsStage::Anim(hero), "idle"); // a second after the swing
    EXPECT_EQ(s.gm().gameState, GS::PLAYING);  // a collect level goes on
}

TEST(EnemyBase, AMonsterRearsUpWithoutChasingAndItsBlowKillsASwordlessHero) {
    CharsStage s;
    PlayerManager& hero = s.Hero(-1.8f);
    EnemyBase& monster = s.Enemy("enemy_monster", 1.0f);
    s.h.Run(0.5f);
    EXPECT_EQ(CharsStage::Anim(monster), "run");
    // The "run" clip alone would suggest a chase, so the position is checked too: the monster
    // plays it on the spot.
    EXPECT_NEAR(monster.transform().position().x, 1.0f, 0.01f);
    s.PullLastKeyPin(); // the hero walks into its reach
    ASSERT_TRUE(s.RunUntil([&] { return hero.pState == PS::DIE; }, 4.0f));
    EXPECT_EQ(CharsStage::Anim(monster), "attack");
    EXPECT_EQ(s.gm().gameState, GS::LOSE);
}

TEST(EnemyBase, AnArchersArrowKillsTheHeroAtADistance) {
    CharsStage s;
    // The pool is set up before the archer, which shoots by activating one of its arrows; an
    // active object in the pool therefore means that a shot was fired.
    ObjectPooler& arrows = s.ArrowPool();
    PlayerManager& hero = s.Hero(-1.9f);
    EnemyBase& archer = s.Enemy("enemy_range", 2.0f);
    ASSERT_TRUE(s.RunUntil([&] { return arrows.CheckPoolerObjectActive(); }, 1.0f));
    EXPECT_EQ(CharsStage::Anim(archer), "attack");
    SceneObject* arrow = nullptr;
    for (const Ref<SceneObject>& a : arrows.PooledObjects) {
        arrow = a->activeSelf() ? a.Get() : arrow;
    }
    ASSERT_NE(arrow, nullptr);
    EXPECT_NEAR(arrow->GetComponent<RigidBody2D>()->velocity().x, -4.0f, 0.01f);
    EXPECT_LT(arrow->transform.position().x, 2.0f - 0.3f); // leaves from the attack point
    // From about x = 1.7 to the hero at -1.9 is 3.6 units, or 0.9 s at 4 units per second, so 1.5
    // s leaves some room.
    ASSERT_TRUE(s.RunUntil([&] { return hero.pState == PS::DIE; }, 1.5f));
    EXPECT_FALSE(arrow->activeSelf()); // back in the pool
    EXPECT_EQ(s.gm().gameState, GS::LOSE);
    EXPECT_EQ(archer._charStage, ES::PLAYING);
}

TEST(EnemyBase, TheLastEnemyToDieWinsAKillLevelOnly) {
    for (Q quest : {Q::KILL, Q::COLLECT}) {
        SCOPED_TRACE(quest == Q::KILL ? "kill" : "collect");
        CharsStage s;
        s.level().questType = quest;
        PlayerManager& hero = s.Hero(-2.0f, false); // looking away from them
        // Both enemies face right, away from the hero, and he faces away from them. Nobody
        // attacks, so the two deaths come only from the call and the saw below.
        EnemyBase& first = s.Enemy("enemy_melee", 0.6f, false);
        EnemyBase& last = s.Enemy("enemy_monster", 1.6f, false);
        s.h.Run(0.1f);
        first.OnDie_();
        // Twice the 0.6 s within which the victory shows further down, so one started too early by
        // the first death would be seen here.
        s.h.Run(1.2f);
        EXPECT_NE(CharsStage::Anim(hero), "victory");                            // one is left
        s.h.Build(R"({"name": "Saw", "tag": "Trap_Other", "position": [1.6, -1.5], "components": [
            {"type": "RigidBody2D", "bodyType": "Dynamic"},
            {"type": "CircleCollider2D", "isTrigger": true, "radius": 0.2}]})"); // falling on it
        ASSERT_TRUE(s.RunUntil([&] { return last._charStage == ES::DIE; }, 1.0f));
        EXPECT_EQ(s.gm().enemyKill, 2);
        EXPECT_TRUE(s.level().lstAllEnemies.empty());
        s.h.Run(0.6f);
        // Comparing with the quest checks both passes in one line: the kill level must show the
        // victory, and the collect level must not.
        EXPECT_EQ(CharsStage::Anim(hero) == "victory", quest == Q::KILL);
        s.h.Run(1.0f);
        EXPECT_EQ(s.Reported(), quest == Q::KILL);
        // Winning by kills leaves the hero's own state at PLAYING, unlike a win by saving the
        // hostage, which ends in WIN.
        EXPECT_EQ(hero.pState, PS::PLAYING);
    }
}

// In a collect level the end of the swing puts the hero back to "idle". Here the last death starts
// the victory before the swing is over, and that return to idle must not replace it.
TEST(EnemyBase, KillingTheLastEnemyWithTheSwordKeepsTheHerosVictory) {
    CharsStage s;
    s.level().questType = Q::KILL;
    PlayerManager& hero = s.Hero(-1.8f);
    s.h.Spawn("characters/sword", {-1.5f, kFloor + 2.35f});
    EnemyBase& enemy = s.Enemy("enemy_melee", 1.2f);
    ASSERT_TRUE(s.RunUntil([&] { return enemy._charStage == ES::DIE; }, 4.0f));
    // The swing ends a second after it began, by when the victory has started: it stays.
    s.h.Run(1.5f);
    EXPECT_EQ(CharsStage::Anim(hero), "victory");
    EXPECT_TRUE(s.Reported());
    EXPECT_TRUE(s.gm().PanelShowing());
}

TEST(EnemyBase, ASwordKillsAnEnemyWhileFallingButNotLyingAgainstIt) {
    for (bool falling : {true, false}) {
        SCOPED_TRACE(falling ? "falling" : "lying");
        CharsStage s;
        // No hero is placed, so nobody can pick the sword up before it touches the enemy.
        EnemyBase& enemy = s.Enemy("enemy_melee", 0.0f);
        // Falling onto its shoulder, or lying where it stands.
        s.h.Spawn("characters/sword", {0.15f, falling ? kFloor + 4.0f : kFloor + 2.35f});
        s.h.Run(1.5f);
        EXPECT_EQ(enemy._charStage == ES::DIE, falling);
    }
}

TEST(EnemyBase, TrapsKillEnemiesLavaLeavesAPuffAndArrowsGoBack) {
    // `puff` tells whether the death should take an effect from the destroy-effect pool; of these
    // three killers only lava does.
    struct Case {
        const char* tag;
        bool puff;
    };
    for (Case c : {Case{"Trap_Lava", true}, Case{"Trap_Gas", false}, Case{"arrow", false}}) {
        SCOPED_TRACE(c.tag);
        CharsStage s;
        // Called for the ObjectPoolerManager it creates, whose Instance the next line reads. The
        // pool can stay empty, as the arrow in this test is a plain box with the arrow's tag.
        s.ArrowPool(0);
        ObjectPooler& puffs = *ObjectPoolerManager::Instance->effectDestroyPooler;
        EnemyBase& enemy = s.Enemy("enemy_melee", 0.0f);
        // A trigger placed inside the enemy's body, so contact comes at once and without any push.
        SceneObject* killer = s.Box(c.tag, c.tag, 0, {0.0f, kFloor + 0.4f}, {0.2f, 0.2f}, true);
        s.h.Run(0.2f);
        EXPECT_EQ(enemy._charStage, ES::DIE);
        EXPECT_EQ(puffs.CheckPoolerObjectActive(), c.puff);
        // Being deactivated is how an arrow goes back to its pool; lava and gas stay where they
        // are.
        EXPECT_EQ(killer->activeSelf(), std::string(c.tag) != "arrow");
    }
}

// A falling rock, or the weight of a cut rope, kills every kind of enemy it lands on, the big
// monster included.
TEST(EnemyBase, ARockOrARopesWeightFallingOnItsHeadKillsEveryKind) {
    for (const char* prefab : {"enemy_melee", "enemy_range", "enemy_monster"}) {
        for (bool rope : {false, true}) {
            SCOPED_TRACE(std::string(prefab) + (rope ? " rope" : " rock"));
            CharsStage s;
            s.ArrowPool(0);
            EnemyBase& enemy = s.Enemy(prefab, 0.0f);
            if (rope) {
                SceneObject* hung = s.h.Spawn("mechanics/rope", {0.0f, 1.5f});
                s.h.Run(0.5f);
                // The weight must do no harm while it hangs, or the death below would prove
                // nothing about the fall.
                EXPECT_NE(enemy._charStage, ES::DIE);
                // What a cut does: every segment goes, and nothing holds the weight.
                Transform* segments = hung->transform.Find("Segments");
                ASSERT_NE(segments, nullptr);
                for (Transform* seg : segments->children()) {
                    seg->gameObject().SetActive(false);
                }
            } else {
                // Its centre starts 2.5 units above the floor and its radius is 0.28, so it has
                // room to pick up speed before it reaches the enemy.
                s.h.Build(R"({"name": "Boulder", "tag": "Tag_Stone", "layer": 9, "position": [0, -0.5],
                    "components": [{"type": "RigidBody2D", "mass": 2.0, "freezeRotation": true},
                                   {"type": "CircleCollider2D", "radius": 0.28}]})");
            }
            s.h.Run(1.5f);
            EXPECT_EQ(enemy._charStage, ES::DIE);
        }
    }
}

} // namespace
} // namespace kast
