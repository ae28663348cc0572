/*
 * Holds what all particles share: filling in references, random looks and gas values, and the turn
 * to stone. Trigger and collision contacts both arrive at OnContact, where a derived matter
 * decides whether to call ChangeStone. That changes layer and material immediately, then leaves
 * the visible swap to the DelayChangeStone routine.
 */
#include "mechanics/unit.h"

#include "game/game_manager.h"
#include "game/utils.h"
#include "mechanics/object_pooler_manager.h"
#include "mechanics/physics_layers.h"
#include "platform/core/random.h"
#include "platform/core/scene_object.h"
#include "platform/physics/collision_2d.h"
#include "platform/render/sprite_renderer.h"

namespace kast {

void Unit::Describe(Fields& f) {
    f("spriteGem", spriteGem);
    f("_spawnType", _spawnType, MapLevelManager::kSpawnTypeNames);
    f("effect", effect);
    f("effect2", effect2);
    f("sp", sp);
    f("rid", rid);
    f("activeChangeStone", activeChangeStone);
    f("stone", stone);
    f("check", check);
    f("colliderBegin", colliderBegin);
    f("randomDisplayEffect", randomDisplayEffect);
    f("speedMove", speedMove);
    f("isGravity", isGravity);
    f("timeFly", timeFly);
    f("ranGas", ranGas);
}

void Unit::Awake() {
    PhysicsLayers::Apply();
    // A template cannot name its own root, so the particle's own parts stand in for empty fields.
    BindOwnParts();
    if (!colliderBegin) {
        colliderBegin = GetComponent<Collider2D>();
    }
}

void Unit::ChangeStone() {
    // The flag goes up before the routine starts, so further contacts during the delay cannot
    // start a second one.
    if (activeChangeStone) {
        return;
    }
    if (Collider2D* main = colliderBegin.Get()) {
        main->gameObject().SetLayer(kStoneLayer);
    }
    // Without a game manager there is no stone material to take, but the layer change and the new
    // look still go ahead.
    if (GameManager* gm = GameManager::Instance) {
        if (RigidBody2D* body = rid.Get()) {
            body->SetSharedMaterial(gm->matStone);
        }
        if (Collider2D* main = colliderBegin.Get()) {
            main->SetSharedMaterial(gm->matStone);
        }
    }
    activeChangeStone = true;
    StartRoutine(DelayChangeStone());
}

Routine Unit::DelayChangeStone() {
    co_await WaitSeconds{kStoneDelay};
    // Each part is optional, and an empty reference is passed over.
    auto hide = [](const Ref<SceneObject>& o) {
        if (SceneObject* obj = o.Get()) {
            obj->SetActive(false);
        }
    };
    hide(check);
    if (SceneObject* s = stone.Get()) {
        s->SetActive(true);
    }
    if (RendererComponent* look = sp.Get()) {
        look->gameObject().SetActive(false);
    }
    hide(effect);
    hide(effect2);
    // One stone in ten hisses and steams; without the pools there is neither.
    if (Random::Range(0, 100) <= 9 && ObjectPoolerManager::Instance != nullptr) {
        if (GameManager* gm = GameManager::Instance) {
            gm->PlaySoundLavaOnWater();
        }
        if (ObjectPooler* pool = ObjectPoolerManager::Instance->effectWaterFirePooler.Get()) {
            pool->ShowAt(transform().position());
        }
    }
}

void Unit::OnUpdate(float /*deltaTime*/) {}

void Unit::DisableSprite() {
    if (spriteGem.empty()) {
        return;
    }
    // The result is used directly as an index: three looks give 0, 1 or 2. It is stored even when
    // the look is not a sprite renderer and nothing is redrawn.
    randomDisplayEffect = Random::Range(0, static_cast<int>(spriteGem.size()));
    if (auto* sprite = dynamic_cast<SpriteRenderer*>(sp.Get())) {
        sprite->sprite = spriteGem[static_cast<size_t>(randomDisplayEffect)];
    }
}

void Unit::BeginCreateGas() {
    // One number scales both axes, so the puff keeps its proportions at between half and full
    // size.
    ranGas = Random::Range(0.5f, 1.0f);
    if (RigidBody2D* body = rid.Get()) {
        body->SetGravityScale(isGravity ? 0.0f : 0.1f);
    }
    transform().SetLocalScale({ranGas, ranGas});
    speedMove = Random::Range(1.0f, 1.5f);
}

void Unit::BindOwnParts() {
    // Only empty fields are filled, so references set in the level survive and repeated calls do
    // no harm.
    if (!sp) {
        sp = gameObject().GetComponentInChildren<RendererComponent>(true);
    }
    if (!rid) {
        rid = GetComponent<RigidBody2D>();
    }
}

void Unit::OnTriggerEnter2D(Collider2D& other) {
    OnContact(other);
}

void Unit::OnCollisionEnter2D(Collision2D& collision) {
    if (collision.collider != nullptr) {
        OnContact(*collision.collider);
    }
}

// Empty here, so a plain Unit, already stone, does not react to what it touches.
void Unit::OnContact(Collider2D& /*other*/) {}

bool Unit::Tagged(const Collider2D& other, const char* tag) {
    return other.gameObject().CompareTag(tag);
}

// Falling rocks may carry the stone tag too, so the object's name tells them apart.
bool Unit::IsPetrifyingStone(const Collider2D& other) {
    return Tagged(other, Utils::TAG_STONE) && other.gameObject().name != kFallingStoneName;
}

} // namespace kast
