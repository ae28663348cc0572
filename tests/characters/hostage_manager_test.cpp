/*
 * Plays out the hostage's rescue and her deaths by trap, enemy and sword on a CharsStage. Her fate
 * decides the level through the hero: touching her wins it, and her death takes the hero with it
 * and loses it. The tests therefore check her animation and state together with the hero's state,
 * the game state and the report to the play controller.
 */
#include "characters/hostage_manager.h"
#include "chars_stage.h"
#include "platform/render/particle_effect.h"

namespace kast {
namespace {

using namespace testing::chars;

TEST(HostageManager, TheHeroSavesHerByTouchingHer) {
    CharsStage s;
    s.level().questType = Q::SAVE_HOSTAGE;
    PlayerManager& hero = s.Hero(-1.0f);
    HostageManager& hostage = s.Hostage(1.0f);
    hostage.saPlayer->skeleton().scaleX = 1.0f; // looking away
    s.PullLastKeyPin();
    // Stops in the frame of the win, before the heart appears. The steps after it follow on a
    // clock: heart and "saved" within 0.35 s, then the looping clip, then the report.
    ASSERT_TRUE(s.RunUntil([&] { return s.gm().gameState == GS::WIN; }, 3.0f));
    EXPECT_EQ(CharsStage::Anim(hero), "open");
    EXPECT_EQ(hostage.saPlayer->skeleton().scaleX, -1.0f); // turned to the hero
    EXPECT_FALSE(hostage.pheart->gameObject().activeSelf());
    s.h.Run(0.35f);
    EXPECT_TRUE(hostage.pheart->gameObject().activeSelf());
    EXPECT_EQ(CharsStage::Anim(hostage), "saved");
    EXPECT_TRUE(s.Played("acPrincessSave"));
    s.h.Run(1.0f);
    EXPECT_EQ(CharsStage::Anim(hostage), "saved_loop");
    EXPECT_EQ(CharsStage::Anim(hero), "victory_hostage");
    EXPECT_EQ(hero.pState, PS::WIN);
    s.h.Run(1.0f);
    EXPECT_TRUE(s.Reported());
}

TEST(HostageManager, FacesTheHeroFromTheStart) {
    for (float heroX : {-1.5f, 1.5f}) {
        CharsStage s;
        s.Hero(heroX);
        HostageManager& hostage = s.Hostage(0.0f);
        s.h.Frames(2);
        // Her scaleX is -1 when she looks left and 1 when she looks right, the opposite of the
        // enemies' skeletons.
        EXPECT_EQ(hostage.saPlayer->skeleton().scaleX, heroX < 0 ? -1.0f : 1.0f) << "hero at " << heroX;
    }
}

TEST(HostageManager, ATrapKillsHerAndTheLevelIsLostThroughTheHero) {
    for (const char* trap : {"Trap_Lava", "Trap_Other", "Trap_Gas", "arrow"}) {
        SCOPED_TRACE(trap);
        CharsStage s;
        PlayerManager& hero = s.Hero(-1.8f);
        HostageManager& hostage = s.Hostage(1.0f);
        s.h.Run(0.2f);
        // Placed on top of her after a short settling run, so the contact is immediate.
        SceneObject* killer = s.Box(trap, trap, 0, {1.0f, kFloor + 0.4f}, {0.2f, 0.2f}, true);
        s.h.Run(0.1f);
        EXPECT_EQ(killer->activeSelf(), std::string(trap) != "arrow"); // an arrow goes back to its pool
        EXPECT_EQ(hero.pState, PS::DIE);
        EXPECT_FALSE(PlayRig::Active(hero.skull)); // the hero dies without the effect
        EXPECT_EQ(s.gm().gameState, GS::LOSE);
        EXPECT_EQ(CharsStage::Anim(hostage), "death");
        EXPECT_TRUE(PlayRig::Active(hostage.skull));
        EXPECT_TRUE(hostage.bloodeffect->gameObject().activeSelf());
        EXPECT_EQ(hostage._charStage, CS::PLAYING); // still counts as alive for the enemies
        s.h.Run(0.7f);
        EXPECT_TRUE(s.Reported());
    }
}

TEST(HostageManager, NothingReachesHerOnceTheLevelIsWonOrTheHeroIsDead) {
    for (bool won : {true, false}) {
        SCOPED_TRACE(won ? "won" : "hero dead");
        CharsStage s;
        PlayerManager& hero = s.Hero(-1.8f);
        HostageManager& hostage = s.Hostage(1.0f);
        s.h.Run(0.1f);
        // Two separate reasons for the trap to be ignored: the game state in one pass, the hero's
        // death in the other.
        if (won) {
            s.gm().gameState = GS::WIN;
        } else {
            hero.OnPlayerDie(false);
        }
        s.Box("Trap_Lava", "Trap_Lava", 0, {1.0f, kFloor + 0.4f}, {0.2f, 0.2f}, true);
        s.h.Run(0.2f);
        EXPECT_EQ(CharsStage::Anim(hostage), "idle");
        EXPECT_FALSE(PlayRig::Active(hostage.skull));
    }
}

TEST(HostageManager, AMeleeEnemysBlowKillsHerAndLosesTheLevel) {
    CharsStage s;
    PlayerManager& hero = s.Hero(-2.2f);
    // She stands between the two, so the enemy coming from the right reaches her before the hero.
    HostageManager& hostage = s.Hostage(-0.6f);
    EnemyBase& enemy = s.Enemy("enemy_melee", 1.4f);
    // Unlike a trap, a blow does set her own state to DIE.
    ASSERT_TRUE(s.RunUntil([&] { return hostage._charStage == CS::DIE; }, 4.0f));
    EXPECT_EQ(CharsStage::Anim(enemy), "attack");
    EXPECT_EQ(s.gm().gameState, GS::LOSE);
    EXPECT_EQ(CharsStage::Anim(hostage), "death");
    EXPECT_EQ(hero.pState, PS::DIE);
    EXPECT_TRUE(PlayRig::Active(hero.skull)); // with the effect
    EXPECT_TRUE(s.Played("acPrincessDie"));
    s.h.Run(0.6f);
    EXPECT_TRUE(s.Reported());
}

TEST(HostageManager, AFallingSwordKillsHerOnlyBeforeTheHeroHasOne) {
    for (bool heroArmed : {false, true}) {
        SCOPED_TRACE(heroArmed ? "hero armed" : "hero unarmed");
        CharsStage s;
        PlayerManager& hero = s.Hero(-1.8f);
        // Only the flag is set and no sword is given, so the falling one is the only sword on the
        // stage.
        hero.isTakeSword = heroArmed;
        HostageManager& hostage = s.Hostage(1.0f);
        s.h.Spawn("characters/sword", {1.1f, kFloor + 4.0f});
        s.h.Run(1.5f);
        // Both checks flip with the flag: unarmed, she dies and the level is lost; armed, neither
        // happens.
        EXPECT_EQ(hostage._charStage == CS::DIE, !heroArmed);
        EXPECT_EQ(s.gm().gameState == GS::LOSE, !heroArmed);
    }
}

} // namespace
} // namespace kast
