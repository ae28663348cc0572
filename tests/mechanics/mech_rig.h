#pragma once

#include "frontend/sound_manager.h"
#include "game/game_manager.h"
#include "game/play_rig.h"
#include "mechanics/hero_contact.h"
#include "platform/core/scene_object.h"
#include "platform/core/world.h"
#include "platform/physics/box_collider_2d.h"
#include "platform/physics/rigid_body_2d.h"
#include "support/game_harness.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kast::testing {

// Stands in for the hero: a body tagged "BodyPlayer" whose state the test sets, and which
// records how the level tried to end through it.
class FixtureHero : public Component, public HeroContact {
public:
    State state = State::PLAYING;
    std::vector<bool> deaths; // the `effect` of each OnPlayerDie
    std::vector<bool> wins;   // the `playcollect` of each OnWin

    State HeroState() const override { return state; }
    void OnPlayerDie(bool effect) override { deaths.push_back(effect); }
    void OnWin(bool playcollect) override { wins.push_back(playcollect); }
    void Awake() override { HeroContact::Register(*this, *this); }
    void OnDestroy() override { HeroContact::Unregister(*this); }
};

// The play scene in test mode (no level from the catalogue), with the sound manager, a fixture
// hero out of the way, and a level of the mechanics' fixtures spawned into it.
class MechScene : public ::testing::Test {
protected:
    using GS = GameManager::GAMESTATE;

    void Open(const std::string& level = {}, bool withSound = true) {
        PlayRig::Install(h.world(), PlayRig::Options{.isTest = true, .withSound = withSound});
        SceneObject& body = h.world().CreateObject("HeroBody");
        body.tag = HeroContact::kBodyTag;
        body.transform.SetPosition({20.0f, 20.0f});
        auto* rb = body.AddComponent<RigidBody2D>();
        rb->SetGravityScale(0.0f);
        rb->SetConstraints(RigidBody2D::FreezeRotation);
        body.AddComponent<BoxCollider2D>()->SetSize({0.4f, 0.8f});
        hero = body.AddComponent<FixtureHero>();
        // The play scene's input handler.
        ASSERT_NE(h.Spawn("mechanics/touch_manager"), nullptr);
        if (!level.empty()) {
            root = h.Spawn(level);
            ASSERT_NE(root, nullptr) << level;
        }
        h.Frames(1);
        ASSERT_NE(GameManager::Instance, nullptr);
        gm().gameState = GS::PLAYING;
    }

    // A static floor 6 units wide whose top is at `top`.
    void Floor(float top) {
        SceneObject& floor = h.world().CreateObject("Floor");
        floor.transform.SetPosition({0.0f, top - 0.1f});
        floor.AddComponent<BoxCollider2D>()->SetSize({6.0f, 0.2f});
    }
    GameManager& gm() { return *GameManager::Instance; }
    // An object of the spawned level by its path of names below the root ("Pin/Head").
    SceneObject& Find(const std::string& path) {
        Transform* t = root != nullptr ? root->transform.Find(path) : nullptr;
        EXPECT_NE(t, nullptr) << path;
        return t->gameObject();
    }
    template <class T> T& Get(const std::string& path) {
        T* c = Find(path).GetComponent<T>();
        EXPECT_NE(c, nullptr) << path;
        return *c;
    }
    // Puts the hero's body at `p`, still, falling or not.
    void PlaceHero(Vec2 p, bool falls = false) {
        hero->transform().SetPosition(p);
        RigidBody2D* rb = hero->GetComponent<RigidBody2D>();
        rb->SetVelocity({});
        rb->SetGravityScale(falls ? 1.0f : 0.0f);
    }
    int Played(const char* clip) { return h.audio().CountPlayed(clip); }

    FakeServices services;
    GameHarness h;
    SceneObject* root = nullptr;
    FixtureHero* hero = nullptr;
};

} // namespace kast::testing
