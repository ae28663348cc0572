#pragma once

#include "characters/enemy_base.h"
#include "characters/hostage_manager.h"
#include "characters/player_manager.h"
#include "game/game_manager.h"
#include "game/map_level_manager.h"
#include "game/play_rig.h"
#include "game/utils.h"
#include "mechanics/object_pooler_manager.h"
#include "platform/anim/skeleton.h"
#include "platform/anim/skin.h"
#include "platform/core/scene_object.h"
#include "platform/physics/rigid_body_2d.h"
#include "platform/render/skeleton_renderer.h"
#include "support/game_harness.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <string_view>

namespace kast::testing {

// The names the character tests share.
namespace chars {
using GS = GameManager::GAMESTATE;
using PS = PlayerManager::P_STATE;
using Q = MapLevelManager::QUEST_TYPE;
using ES = EnemyBase::CHAR_STATE;
using CS = CharsBase::CHAR_STATE;
} // namespace chars

// A play scene around an empty stage (walls, a floor whose top is at y = -3, one key pin up by the
// ceiling) in which a test places the characters and props it needs.
struct CharsStage {
    using GS = chars::GS;
    static constexpr float kFloor = -3.0f;

    CharsStage() {
        Utils::LEVEL_INDEX = 0;
        Utils::SetRealLevelIndex(0);
        PlayRig::Options options;
        options.catalogue = "levels/fixtures/chars_catalogue.json";
        PlayRig::Install(h.world(), options);
        h.Frames(1);
        gm().gameState = GS::PLAYING; // as the loading cover does
    }

    GameManager& gm() { return PlayRig::gm(); }
    MapLevelManager& level() { return *gm().mapLevel; }

    // The hero standing on the floor at x, facing right unless told otherwise.
    PlayerManager& Hero(float x, bool faceRight = true) {
        SceneObject* o = h.Spawn("characters/hero", {x, kFloor});
        auto* hero = o->GetComponent<PlayerManager>();
        hero->saPlayer->skeleton().scaleX = faceRight ? 1.0f : -1.0f;
        return *hero;
    }
    HostageManager& Hostage(float x) {
        return *h.Spawn("characters/hostage", {x, kFloor})->GetComponent<HostageManager>();
    }
    // An enemy of a template, facing left unless told otherwise.
    EnemyBase& Enemy(const std::string& prefab, float x, bool faceLeft = true) {
        auto* enemy = h.Spawn("characters/" + prefab, {x, kFloor})->GetComponent<EnemyBase>();
        enemy->saPlayer->skeleton().scaleX = faceLeft ? 1.0f : -1.0f;
        return *enemy;
    }
    // The arrow pool archers shoot from, holding `count` arrows as the pool's template makes them:
    // named and tagged "arrow", a weightless trigger.
    ObjectPooler& ArrowPool(int count = 3) {
        auto* pools = h.world().CreateObject("ObjectPoolerManager").AddComponent<ObjectPoolerManager>();
        ObjectPooler& arrows = *pools->arrowPooler;
        arrows.PooledObjects.clear();
        for (int i = 0; i < count; ++i) {
            SceneObject* a = h.Build(R"({"name": "arrow", "tag": "arrow", "components": [
                {"type": "RigidBody2D", "bodyType": "Dynamic", "gravityScale": 0, "freezeRotation": true},
                {"type": "BoxCollider2D", "isTrigger": true, "size": [0.4, 0.06]}]})");
            a->SetActive(false);
            arrows.PooledObjects.emplace_back(a);
        }
        return arrows;
    }
    // What retiring the last key pin does: the level's list of key pins is empty.
    void PullLastKeyPin() { level().lstAllStick.clear(); }

    // A static box; `layer` 0 is the level's structure, 8 pins, 9 stone.
    SceneObject* Box(const std::string& name, const std::string& tag, int layer, Vec2 at, Vec2 size,
                     bool trigger = false) {
        return h.Build(R"({"name": ")" + name + R"(", "tag": ")" + tag + R"(", "layer": )" +
                       std::to_string(layer) + R"(, "position": [)" + std::to_string(at.x) + ", " +
                       std::to_string(at.y) + R"(], "components": [{"type": "BoxCollider2D", "isTrigger": )" +
                       (trigger ? "true" : "false") + R"(, "size": [)" + std::to_string(size.x) + ", " +
                       std::to_string(size.y) + "]}]}");
    }

    // Runs until `done` holds or `seconds` have passed; true when it held.
    template <class F> bool RunUntil(F done, float seconds) {
        for (int i = 0; i < static_cast<int>(seconds * 60.0f); ++i) {
            if (done()) {
                return true;
            }
            h.Frames(1);
        }
        return done();
    }

    static std::string_view Anim(const PlayerManager& hero) { return hero.saPlayer->state().CurrentName(0); }
    static std::string_view Anim(const EnemyBase& e) { return e.saPlayer->state().CurrentName(0); }
    static std::string_view Anim(const HostageManager& c) { return c.saPlayer->state().CurrentName(0); }
    static float Vx(const PlayerManager& hero) { return hero._rig2D->velocity().x; }
    bool Played(const std::string& clip) {
        auto played = h.audio().Played();
        return std::find(played.begin(), played.end(), clip) != played.end();
    }
    // The lose or win report reached the play controller: it hides the banner half a second later.
    bool Reported() { return services.Count("HideBanner") > 0; }

    // Whether the skeleton wears exactly the data's skin `name`, as a dressing would make it.
    static bool Wears(const Skeleton& sk, std::string_view name) {
        const Skin* want = sk.FindSkin(name);
        const Skin* worn = sk.GetSkin();
        if (want == nullptr || worn == nullptr || worn->Size() != want->Size()) {
            return false;
        }
        int matched = 0;
        for (size_t i = 0; i < sk.Slots().size(); ++i) {
            const std::string& a = sk.Slots()[i].AttachmentName();
            int slot = static_cast<int>(i);
            if (a.empty()) {
                continue;
            }
            if (worn->GetAttachment(slot, a) != want->GetAttachment(slot, a)) {
                return false;
            }
            matched += want->GetAttachment(slot, a) != nullptr ? 1 : 0;
        }
        return matched > 0;
    }

    FakeServices services; // before the harness: the hooks outlive the world
    GameHarness h;
};

namespace chars {
using testing::CharsStage;
using testing::PlayRig;
constexpr float kFloor = CharsStage::kFloor;
} // namespace chars

} // namespace kast::testing
