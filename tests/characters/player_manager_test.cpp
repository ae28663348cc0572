#include "characters/hero_selection.h"
#include "characters/player_manager.h"
#include "chars_stage.h"
#include "mechanics/unit.h"

namespace kast {
namespace {

using namespace testing::chars;

TEST(PlayerManager, WaitsAQuarterSecondAfterTheLastKeyPinThenWalksTheWayItFaces) {
    for (bool faceRight : {true, false}) {
        SCOPED_TRACE(faceRight ? "facing right" : "facing left");
        CharsStage s;
        PlayerManager& hero = s.Hero(0.0f, faceRight);
        s.h.Run(1.0f); // a key pin is still in place
        EXPECT_FALSE(hero.beginMove);
        EXPECT_NEAR(hero.transform().position().x, 0.0f, 0.01f);

        s.PullLastKeyPin();
        s.h.Run(0.2f);
        EXPECT_FALSE(hero.beginMove);
        s.h.Run(0.1f);
        EXPECT_TRUE(hero.beginMove);
        EXPECT_EQ(hero.isMoveRight, faceRight);
        EXPECT_EQ(hero.isMoveLeft, !faceRight);
        s.h.Run(0.5f);
        float moved = hero.transform().position().x;
        EXPECT_GT(faceRight ? moved : -moved, 0.5f);
        EXPECT_EQ(CharsStage::Anim(hero), "walk");
    }
}

TEST(PlayerManager, BlinksEveryTwoSecondsOnlyWhileStanding) {
    CharsStage s;
    PlayerManager& hero = s.Hero(-1.6f);
    auto blinkAge = [&] { return hero.saPlayer->state().GetCurrent(1)->TrackTime(); };
    s.h.Run(1.9f);
    EXPECT_EQ(hero.saPlayer->state().CurrentName(1), "blink");
    EXPECT_GT(blinkAge(), 1.8f); // the one of the first frame
    s.h.Run(0.2f);
    EXPECT_LT(blinkAge(), 0.2f); // a new one
    s.PullLastKeyPin();
    s.h.Run(2.5f); // walking
    EXPECT_GT(blinkAge(), 2.4f);
}

TEST(PlayerManager, IsHeldByAPinThatIsNotAKeyAndWalksOnWhenItGoes) {
    CharsStage s;
    PlayerManager& hero = s.Hero(-1.6f);
    SceneObject* pin = s.Box("Stick", Utils::TAG_STICKBARRIE, 8, {-0.4f, kFloor + 0.7f}, {0.18f, 1.4f});
    s.PullLastKeyPin();
    s.h.Run(2.0f);
    float held = hero.transform().position().x;
    EXPECT_LT(held, -0.4f - 0.09f - 0.2f); // stopped short of the pin
    EXPECT_TRUE(hero.beginMove);
    EXPECT_NEAR(CharsStage::Vx(hero), 0.0f, 0.01f);
    EXPECT_EQ(CharsStage::Anim(hero), "idle");

    pin->SetActive(false);
    s.h.Run(0.1f);
    EXPECT_NEAR(CharsStage::Vx(hero), hero.moveSpeed, 0.01f);
    EXPECT_EQ(CharsStage::Anim(hero), "walk");
    s.h.Run(0.5f);
    EXPECT_GT(hero.transform().position().x, held + 0.5f);
}

TEST(PlayerManager, HopsOverStonesAndObstaclesButNotOverFallingStonesOrFloorEdges) {
    struct Case {
        const char* name;
        const char* tag;
        int layer;
        bool hops;
    };
    for (Case c : {Case{"Stone", "Tag_Stone", 9, true}, Case{"Crate", "Chan", 0, true},
                   Case{"FallingStone", "Tag_Stone", 9, false}, Case{"Edge", "Wall_Bottom", 0, false}}) {
        SCOPED_TRACE(c.name);
        CharsStage s;
        PlayerManager& hero = s.Hero(-1.6f);
        s.Box(c.name, c.tag, c.layer, {-0.5f, kFloor + 0.15f}, {0.3f, 0.3f});
        s.PullLastKeyPin();
        float top = kFloor;
        for (int i = 0; i < 150; ++i) {
            s.h.Frames(1);
            top = std::max(top, hero.transform().position().y);
        }
        if (c.hops) {
            EXPECT_GT(top, kFloor + 0.3f);
            EXPECT_GT(hero.transform().position().x, -0.2f); // landed beyond it
        } else {
            EXPECT_LT(top, kFloor + 0.05f);
            EXPECT_LT(hero.transform().position().x, -0.5f);
        }
    }
}

TEST(PlayerManager, DirectionMarkersTurnTheHeroWithoutStartingItUnlessItIsArmed) {
    CharsStage s;
    // Standing, a key pin still in place: the marker only turns it.
    PlayerManager& hero = s.Hero(0.6f, false);
    s.h.Spawn("characters/change_dir_right", {0.6f, kFloor});
    s.h.Run(0.5f);
    EXPECT_EQ(hero.saPlayer->skeleton().scaleX, 1.0f);
    EXPECT_TRUE(hero.isMoveRight);
    EXPECT_FALSE(hero.beginMove);
    EXPECT_NEAR(hero.transform().position().x, 0.6f, 0.01f);

    // It starts the new way once the pin has gone, and a marker ahead sends it back.
    s.h.Spawn("characters/change_dir_left", {1.6f, kFloor});
    s.PullLastKeyPin();
    ASSERT_TRUE(s.RunUntil([&] { return hero.beginMove; }, 0.5f));
    EXPECT_TRUE(hero.isMoveRight);
    ASSERT_TRUE(s.RunUntil([&] { return hero.isMoveLeft; }, 2.0f));
    s.h.Run(0.1f);
    EXPECT_EQ(hero.saPlayer->skeleton().scaleX, -1.0f);
    EXPECT_LT(CharsStage::Vx(hero), 0.0f);
}

TEST(PlayerManager, AnArmedHeroStartsOnlyAtAMarkerAndIgnoresPins) {
    CharsStage s;
    PlayerManager& hero = s.Hero(-1.6f);
    s.h.Spawn("characters/sword", {-1.3f, kFloor + 2.35f}); // lying against the hero's body
    s.h.Run(0.1f);
    ASSERT_TRUE(hero.isTakeSword);
    s.PullLastKeyPin();
    s.h.Run(0.35f);               // (before the standing body falls asleep and stops noticing a new marker)
    EXPECT_FALSE(hero.beginMove); // no delayed start with the sword

    s.Box("Stick", Utils::TAG_STICKBARRIE, 8, {-0.4f, kFloor + 0.7f}, {0.18f, 1.4f});
    s.h.Spawn("characters/change_dir_right", {-1.6f, kFloor});
    s.h.Run(0.2f);
    EXPECT_TRUE(hero.beginMove);
    s.h.Run(1.0f);
    EXPECT_EQ(CharsStage::Anim(hero), "walk_sword"); // pressing on against the pin
    EXPECT_GT(hero.transform().position().x, -0.4f - 0.42f);
}

// Sets the save hub's selected hero for as long as it lives.
struct SelectedHero {
    HeroData::Info info;
    explicit SelectedHero(HeroData::Info i) : info(std::move(i)) {
        HeroSelection::Current = [this] { return &info; };
    }
    ~SelectedHero() { HeroSelection::Current = nullptr; }
    SelectedHero(const SelectedHero&) = delete;
    SelectedHero& operator=(const SelectedHero&) = delete;
};

TEST(PlayerManager, TakesTheSwordOnTheBodyAndWearsTheArmedSkin) {
    struct Case {
        bool saveHub;
        bool isTest;
        const char* unarmed;
        const char* armed;
    };
    for (Case c : {Case{false, false, "knight", "knight-sword"}, Case{true, false, "ninja", "ninja-sword"},
                   Case{true, true, "ninja", "kiem"}}) {
        SCOPED_TRACE(std::string(c.saveHub ? "save hub" : "no save hub") + (c.isTest ? ", test mode" : ""));
        std::optional<SelectedHero> selected;
        if (c.saveHub) {
            selected.emplace(HeroData::Info{"Ninja", "ninja", "ninja-sword", TypeUnlock::COIN, 200});
        }
        CharsStage s;
        s.gm().isTest = c.isTest; // a test level: read when the sword is taken
        PlayerManager& hero = s.Hero(-1.6f);
        if (c.saveHub) {
            EXPECT_TRUE(CharsStage::Wears(hero.saPlayer->skeleton(), c.unarmed));
        } else {
            EXPECT_EQ(hero.saPlayer->skeleton().GetSkin()->Name(), c.unarmed); // as configured
        }
        SceneObject* sword = s.h.Spawn("characters/sword", {-0.6f, kFloor + 2.35f});
        s.h.Run(0.3f);
        s.PullLastKeyPin();
        s.h.Run(1.5f);
        EXPECT_TRUE(hero.isTakeSword);
        EXPECT_FALSE(sword->activeSelf());
        EXPECT_TRUE(CharsStage::Wears(hero.saPlayer->skeleton(), c.armed));
        EXPECT_FALSE(hero.beginMove); // stands with it until a marker or an enemy
        EXPECT_EQ(CharsStage::Anim(hero), "idle");
        EXPECT_EQ(hero.pState, PS::PLAYING);
        EXPECT_TRUE(s.Played("acTakeSword"));
    }
}

TEST(PlayerManager, AFallingSwordOrStoneOnTheHeadKillsTheHero) {
    for (bool sword : {true, false}) {
        SCOPED_TRACE(sword ? "sword" : "stone");
        CharsStage s;
        PlayerManager& hero = s.Hero(0.0f);
        if (sword) {
            s.h.Spawn("characters/sword", {0.0f, 0.3f});
        } else {
            s.h.Build(R"({"name": "FallingStone", "tag": "Tag_Stone", "layer": 9, "position": [0, -1],
                "components": [{"type": "RigidBody2D", "bodyType": "Dynamic"},
                               {"type": "CircleCollider2D", "radius": 0.15}]})");
        }
        s.h.Run(1.5f);
        EXPECT_EQ(hero.pState, PS::DIE);
        EXPECT_FALSE(hero.isTakeSword);
        EXPECT_EQ(s.gm().gameState, GS::LOSE);
        EXPECT_TRUE(PlayRig::Active(hero.skull));
    }
}

TEST(PlayerManager, DiesOnATrapAndReportsTheLossATenthOfASecondLater) {
    CharsStage s;
    PlayerManager& hero = s.Hero(-1.6f);
    s.Box("Saw", "Trap_Other", 0, {-0.6f, kFloor + 0.3f}, {0.3f, 0.6f}, true);
    s.PullLastKeyPin();
    ASSERT_TRUE(s.RunUntil([&] { return hero.pState == PS::DIE; }, 2.0f));
    EXPECT_EQ(s.gm().gameState, GS::LOSE);
    EXPECT_EQ(CharsStage::Anim(hero), "death");
    EXPECT_TRUE(PlayRig::Active(hero.skull));
    EXPECT_TRUE(PlayRig::Active(hero.effectDie));
    EXPECT_TRUE(s.Played("acHeroDie"));
    // The report reaches the play controller after 0.1 s, which hides the banner 0.5 s later.
    s.h.Run(0.55f);
    EXPECT_FALSE(s.Reported());
    s.h.Run(0.1f);
    EXPECT_TRUE(s.Reported());
    EXPECT_TRUE(hero.saPlayer->state().CurrentName(1).empty()); // no more blinking
    float x = hero.transform().position().x;
    s.h.Run(1.0f);
    EXPECT_NEAR(hero.transform().position().x, x, 0.01f);
}

TEST(PlayerManager, DeathIsRefusedOnceTheLevelIsWonAndArrowsGoBackEitherWay) {
    CharsStage s;
    PlayerManager& hero = s.Hero(0.0f);
    s.gm().gameState = GS::WIN;
    SceneObject* arrow = s.Box("arrow", "arrow", 0, {0.0f, kFloor + 0.4f}, {0.3f, 0.05f}, true);
    s.Box("Saw", "Trap_Other", 0, {0.0f, kFloor + 0.3f}, {0.2f, 0.2f}, true);
    s.h.Run(0.3f);
    EXPECT_EQ(hero.pState, PS::PLAYING);
    EXPECT_EQ(s.gm().gameState, GS::WIN);
    EXPECT_FALSE(arrow->activeSelf());
    s.h.Run(1.0f);
    EXPECT_FALSE(s.Reported());
}

TEST(PlayerManager, CollectWinOpensThenConfirmsAfterASecondThenCelebratesAndReports) {
    CharsStage s;
    PlayerManager& hero = s.Hero(0.0f);
    s.h.Run(0.2f);
    hero.OnWin(true); // as the gems do when they touch the hero
    EXPECT_EQ(CharsStage::Anim(hero), "open");
    EXPECT_TRUE(hero.win);
    s.h.Run(0.9f);
    EXPECT_EQ(s.gm().gameState, GS::PLAYING);
    EXPECT_EQ(hero.pState, PS::PLAYING);
    s.h.Run(0.15f);
    EXPECT_EQ(s.gm().gameState, GS::WIN);
    EXPECT_EQ(hero.pState, PS::WIN);
    hero.OnWin(true); // a second goal changes nothing
    s.h.Run(0.25f);   // the opening (0.7 s) is over, and half a second more
    EXPECT_EQ(CharsStage::Anim(hero), "victory");
    EXPECT_FALSE(s.Reported());
    s.h.Run(1.2f); // reported 0.5 s after the victory starts; the banner goes 0.5 s after that
    EXPECT_TRUE(s.Reported());
    EXPECT_TRUE(s.gm().PanelShowing());
    EXPECT_EQ(CharsStage::Anim(hero), "victory");
    hero.OnPlayerDie(true); // lava after the win is refused
    EXPECT_EQ(hero.pState, PS::WIN);
}

TEST(PlayerManager, AHeroThatDiesDuringItsSwingStaysDead) {
    CharsStage s;
    PlayerManager& hero = s.Hero(0.0f);
    EnemyBase& enemy = s.Enemy("enemy_melee", 2.2f);
    enemy._charStage = EnemyBase::CHAR_STATE::DIE; // a bystander: only its death call matters here
    hero.OnAttackEnemy(&enemy);
    s.h.Run(0.3f);
    hero.OnPlayerDie(true); // an arrow mid-swing
    s.h.Run(1.0f);
    EXPECT_EQ(hero.pState, PS::DIE);
    EXPECT_EQ(CharsStage::Anim(hero), "death");
    EXPECT_EQ(s.gm().gameState, GS::LOSE);
}

} // namespace

// What a level leaves underfoot: stone settled a little below the far bank, or lava that splashed
// onto the floor and set as a low row of pebbles. A walking hero gets past both rather than
// treading against them for the rest of the level.
TEST(PlayerManager, WalksUpALowLedgeAndOverAFewPebbles) {
    for (bool ledge : {true, false}) {
        SCOPED_TRACE(ledge ? "ledge" : "pebbles");
        CharsStage s;
        PlayerManager& hero = s.Hero(-1.6f);
        if (ledge) {
            s.Box("BankRight", "Untagged", 0, {1.0f, kFloor + 0.03f}, {2.0f, 0.06f});
        } else {
            for (int i = 0; i < 4; ++i) {
                SceneObject* drop =
                    s.h.Spawn("mechanics/lava", {-0.6f + 0.18f * static_cast<float>(i), kFloor + 0.09f});
                drop->GetComponent<Unit>()->ChangeStone();
            }
        }
        s.h.Run(0.5f); // the pebbles settle and finish turning
        s.PullLastKeyPin();
        s.h.Run(3.0f);
        EXPECT_GT(hero.transform().position().x, 0.6f);
    }
}

} // namespace kast
