/*
 * Runs an enemy from level start to death. At start it joins the level's list of enemies and
 * subscribes to its skeleton's events. Each physics step checks the ground, follows two sight
 * lines and tests a reach line, and from these picks the velocity and the animation. The enemy's
 * own blow or arrow comes later, when an event fires during the attack animation, and uses the
 * reach hit stored by the last step. Deadly contacts end in OnDie_, whose stage change stops both
 * the stepping and the contacts.
 */
#include "characters/enemy_base.h"

#include "characters/character_support.h"
#include "characters/hostage_manager.h"
#include "characters/player_manager.h"
#include "frontend/sound_manager.h"
#include "game/game_manager.h"
#include "game/map_level_manager.h"
#include "game/utils.h"
#include "mechanics/object_pooler_manager.h"
#include "platform/anim/animation_state.h"
#include "platform/core/log.h"
#include "platform/core/scene_object.h"
#include "platform/physics/collision_2d.h"
#include "platform/physics/physics_2d.h"
#include "platform/physics/rigid_body_2d.h"
#include "platform/render/particle_effect.h"
#include "platform/render/skeleton_renderer.h"

#include <algorithm>

namespace kast {

namespace {

constexpr const char* kTagTrapOther = "Trap_Other";
constexpr const char* kTagArrow = "arrow";
constexpr const char* kTagChan = "Chan";
// The hostage is recognised by object name, not by tag, so renaming her object would hide her from
// both LookAt and the strike.
constexpr const char* kHostageName = "Hostage_Female";

} // namespace

void EnemyBase::Describe(Fields& f) {
    f("skull", skull);
    f("pBlood", pBlood);
    f("enemyType", enemyType, kEnemyTypeNames);
    f("sdaP1", sdaP1);
    f("sdaP2", sdaP2);
    f("saPlayer", saPlayer);
    f("str_idle", str_idle);
    f("str_Lose", str_Lose);
    f("str_Att", str_Att);
    f("str_Run", str_Run);
    f("moveSpeed", moveSpeed);
    f("rig", rig);
    f("lmColl", lmColl);
    f("lmPlayer", lmPlayer);
    f("lmMapObject", lmMapObject);
    f("body", body);
    f("head", head);
    f("center", center);
    f("left", left);
    f("right", right);
    f("ground", ground);
    f("leftAttack", leftAttack);
    f("rightAttack", rightAttack);
}

void EnemyBase::Awake() {
    CharacterLayers::Apply();
    if (!saPlayer) {
        saPlayer = GetComponent<SkeletonRenderer>();
    }
    if (!rig) {
        rig = GetComponent<RigidBody2D>();
    }
    if (saPlayer) {
        characters::TakeFacingFromObject(*saPlayer);
    } else {
        log::Error("the enemy \"", gameObject().name, "\" has no skeleton; it cannot be seen or animated");
    }
}

void EnemyBase::Start() {
    if (MapLevelManager* level = MapLevelManager::Instance) {
        // OnDie_ takes the entry out again, and a KILL level is won when this list runs empty.
        level->lstAllEnemies.emplace_back(this);
    }
    SubscribeAnimation();
}

// The listener id means something only to the state that issued it, so it is removed only if the
// renderer still has that very state.
void EnemyBase::OnDestroy() {
    if (m_listening && m_listeningState == &m_listening->state()) {
        m_listening->state().RemoveListener(m_eventListener);
    }
}

// Called from Start and after a skeleton change, since a new file may bring a new animation state
// whose events would otherwise go unheard. The same renderer and state return early, because a
// second listener would make one event strike or shoot twice.
void EnemyBase::SubscribeAnimation() {
    if (!saPlayer) {
        return;
    }
    AnimationState& state = saPlayer->state();
    if (m_listening == saPlayer.Get() && m_listeningState == &state) {
        return;
    }
    // The handler tests this Ref before use, so an event that arrives after the enemy is gone does
    // nothing.
    Ref<EnemyBase> self(this);
    m_eventListener = state.AddEventListener([self](TrackEntry& entry, const SkeletonEvent& e) {
        if (self) {
            self->OnAnimationEvent(entry, e);
        }
    });
    m_listening = saPlayer;
    m_listeningState = &state;
}

void EnemyBase::ChoosePlayer(int i) {
    if (i != 0 && i != 1) {
        return;
    }
    const std::string& file = i == 0 ? sdaP1 : sdaP2;
    if (!saPlayer || file.empty()) {
        log::Warning("the enemy \"", gameObject().name, "\" has no skeleton ", i, " to choose");
        return;
    }
    saPlayer->SetSkeletonFile(file);
    SubscribeAnimation();
    PlayAnim(str_idle, true);
}

std::string_view EnemyBase::CurrentAnimation() const {
    return characters::CurrentAnimation(saPlayer.Get());
}

void EnemyBase::PlayAnim(const std::string& anim_, bool isLoop) {
    characters::PlayUnlessCurrent(saPlayer.Get(), anim_, isLoop);
}

bool EnemyBase::FacingLeft() const {
    return !saPlayer || saPlayer->skeleton().scaleX >= 0.0f;
}

// The two modes differ only at a scale of 0: the loose test gives the left point, the strict one
// the right. At 1 both give left, at -1 both give right. The result is null if that point is
// unset.
Transform* EnemyBase::AttackPoint(bool strictly) const {
    float scale = saPlayer ? saPlayer->skeleton().scaleX : 1.0f;
    bool facingLeft = strictly ? scale > 0.0f : scale >= 0.0f;
    return facingLeft ? leftAttack.Get() : rightAttack.Get();
}

void EnemyBase::SetVelocity(Vec2 v) {
    if (rig) {
        rig->SetVelocity(v);
    }
}

// ---------------------------------------------------------------- the physics step

void EnemyBase::HitDownMapObject() {
    // An enemy with no ground point never counts as grounded, so FixedUpdate stops before it looks
    // or strikes.
    if (!ground) {
        hitDown = false;
        return;
    }
    _vStartHitDown = center ? center->position() : ground->position();
    _vEndHitDown = ground->position();
    hitDown = Physics2D::OverlapCircle(_vEndHitDown, kGroundRadius, lmMapObject) != nullptr;
}

void EnemyBase::FixedUpdate() {
    if (_charStage != CHAR_STATE::PLAYING) {
        return;
    }
    HitDownMapObject();
    if (!hitDown || !center) {
        return; // in the air: no looking, no striking, the body flies on
    }
    Vec2 from = center->position();
    if (right) {
        vStartForward = from;
        vEndForward = right->position();
        hit2D_1 = Physics2D::LineCast(vStartForward, vEndForward, lmColl);
    }
    if (left) {
        vStart = from;
        vEnd = left->position();
        hit2D = Physics2D::LineCast(vStart, vEnd, lmColl);
    }
    // Something within reach in the last step: the strike goes on, the sight lines wait.
    if (!hitPlayer) {
        // The left line is handled first, so if both lines show a live target, the one on the
        // right line is kept.
        LookAt(hit2D);
        LookAt(hit2D_1);
    }
    // Cast after the looking, so the reach follows a turn made in this same step. The result has
    // two later readers: the sight check above in the next step, and OnAnimationEvent.
    if (Transform* reach = AttackPoint(false)) {
        _vStart = from;
        _vEnd = reach->position();
        hitPlayer = Physics2D::LineCast(_vStart, _vEnd, lmPlayer);
        if (hitPlayer) {
            OnPrepareAttack();
        }
    }
}

void EnemyBase::LookAt(const CastHit& sight) {
    if (!sight) {
        return;
    }
    SceneObject& seen = *sight.gameObject();
    // Returning here leaves the target and the flag as they were, while an unrecognised object
    // below clears the flag.
    if (seen.CompareTag(Utils::TAG_STICKBARRIE) || seen.CompareTag(kTagChan)) {
        return; // a pin or an obstacle hides what lies behind it
    }
    if (seen.name == kHostageName) {
        HostageManager* hostage = characters::Owner<HostageManager>(*sight.collider);
        _isCanMoveToTarget = hostage != nullptr && hostage->_charStage != CharsBase::CHAR_STATE::DIE;
    } else if (seen.CompareTag(HeroContact::kBodyTag)) {
        PlayerManager* hero = PlayerManager::Instance;
        _isCanMoveToTarget = hero != nullptr && hero->pState != PlayerManager::P_STATE::DIE;
    } else {
        _isCanMoveToTarget = false;
        return;
    }
    target = &seen;
    if (_isCanMoveToTarget) {
        OnMoveToTarget();
    }
}

void EnemyBase::OnMoveToTarget() {
    switch (enemyType) {
    case ENEMY_TYPE::MELEE:
        SetVelocity({FacingLeft() ? -moveSpeed : moveSpeed, 0.0f});
        PlayAnim(str_Run, true);
        break;
    case ENEMY_TYPE::RANGE:
        PlayAnim(str_Att, false);
        break;
    case ENEMY_TYPE::MONSTER:
        PlayAnim(str_Run, true);
        break;
    }
    if (target && saPlayer) {
        // A positive scale faces left: an enemy at x 5 gets 1 for a target at x 3 and -1 for a
        // target at x 8. An equal x gives -1.
        bool targetOnTheLeft = transform().position().x > target->transform.position().x;
        saPlayer->skeleton().scaleX = targetOnTheLeft ? 1.0f : -1.0f;
    }
}

// Runs on every grounded step with something in reach, so it halts the enemy each time and relies
// on PlayAnim to leave a running attack alone.
void EnemyBase::OnPrepareAttack() {
    SetVelocity({0.0f, 0.0f});
    if (!hitPlayer) {
        return;
    }
    PlayerManager* hero = PlayerManager::Instance;
    bool armedHero = hero != nullptr && hero->isTakeSword;
    if (enemyType == ENEMY_TYPE::RANGE) {
        // An archer does not shoot at a sword-less hero standing in its reach.
        if (armedHero) {
            PlayAnim(str_Att, false);
        }
        return;
    }
    if (!armedHero) {
        PlayAnim(str_Att, false);
        return;
    }
    // The armed hero strikes first, wherever it stands.
    hero->OnAttackEnemy(this);
    PlayAnim(str_idle, true);
}

// ---------------------------------------------------------------- the strike

void EnemyBase::OnAnimationEvent(TrackEntry& /*entry*/, const SkeletonEvent& /*e*/) {
    // The event's own name is not looked at: whatever fires while the attack animation is current
    // counts as the blow or the shot, so an animation with two events strikes twice.
    if (str_Att.empty() || CurrentAnimation() != str_Att) {
        return;
    }
    SoundManager* sound = SoundManager::Instance;
    // This hit comes from the last physics step, not from the moment the attack began, so a target
    // that has left the reach by then is not struck.
    if (hitPlayer) {
        // Melee blows kill. So do a monster's: a monster guards its ground, and a hero without
        // the sword who walks into it does not walk out.
        if (enemyType == ENEMY_TYPE::MELEE || enemyType == ENEMY_TYPE::MONSTER) {
            SceneObject& struck = *hitPlayer.gameObject();
            GameManager* gm = GameManager::Instance;
            if (struck.CompareTag(HeroContact::kBodyTag)) {
                if (PlayerManager* hero = PlayerManager::Instance) {
                    hero->OnPlayerDie(true);
                }
                if (gm != nullptr) {
                    // LOSE also keeps a later touch between hero and hostage from winning, and
                    // makes HeadPlayer refuse further deaths.
                    gm->gameState = GameManager::GAMESTATE::LOSE;
                }
            } else if (struck.name == kHostageName) {
                if (HostageManager* hostage = characters::Owner<HostageManager>(*hitPlayer.collider)) {
                    hostage->OnDie_(true);
                }
                if (gm != nullptr) {
                    gm->gameState = GameManager::GAMESTATE::LOSE;
                }
            }
        }
        if (sound != nullptr) {
            sound->PlaySound(sound->acMeleeAttack);
        }
    }
    if (enemyType == ENEMY_TYPE::RANGE) {
        Shoot();
        if (sound != nullptr) {
            sound->PlaySound(sound->acMeleeAttack);
        }
    }
}

void EnemyBase::Shoot() {
    ObjectPoolerManager* pools = ObjectPoolerManager::Instance;
    if (pools == nullptr || !pools->arrowPooler) {
        log::Warning("the archer \"", gameObject().name, "\" has no arrow pool to shoot from");
        return;
    }
    SceneObject* arrow = pools->arrowPooler->GetPooledObject();
    if (arrow == nullptr) {
        return;
    }
    // One scale drives the whole shot. At 1 the arrow starts at leftAttack, gets x scale 1 and
    // flies at -4; at -1 it starts at rightAttack, gets x scale -1 and flies at 4.
    float facing = saPlayer ? saPlayer->skeleton().scaleX : 1.0f;
    if (Transform* from = AttackPoint(true)) {
        arrow->transform.SetPosition(from->position());
    }
    // Only y survives from the arrow's own scale; x is overwritten, because a pooled arrow may
    // still carry the direction of an earlier shot.
    Vec2 scale = arrow->transform.localScale();
    arrow->transform.SetLocalScale({facing, scale.y}); // the arrow points the way the archer looks
    arrow->SetActive(true);
    RigidBody2D* body = arrow->GetComponent<RigidBody2D>();
    if (body == nullptr) {
        body = arrow->GetComponentInChildren<RigidBody2D>();
    }
    if (body != nullptr) {
        body->SetVelocity({FacingLeft() ? -kArrowSpeed : kArrowSpeed, 0.0f});
    }
}

// ---------------------------------------------------------------- death

void EnemyBase::OnDie_() {
    // Contacts here and HeadEnemy can both report the same fall or hit. This guard keeps the kill
    // count, the sound and the win from happening twice.
    if (_charStage == CHAR_STATE::DIE) {
        return;
    }
    PlayAnim(str_Lose, false);
    _charStage = CHAR_STATE::DIE;
    SetVelocity({0.0f, 0.0f});
    if (rig) {
        rig->SetConstraints(RigidBody2D::FreezePositionX);
    }
    // Set upright before the rotation is frozen, so the corpse is held at angle 0 and not at
    // whatever tilt it had.
    transform().SetRotation(0.0f);
    if (rig) {
        rig->SetConstraints(RigidBody2D::FreezeRotation);
    }
    if (body) {
        body->SetActive(false);
    }
    if (head) {
        head->SetActive(false);
    }
    if (pBlood) {
        pBlood->gameObject().SetActive(true);
        pBlood->Play();
    }
    if (skull) {
        skull->SetActive(true);
    }
    if (GameManager* gm = GameManager::Instance) {
        gm->enemyKill += 1;
    }
    MapLevelManager* level = MapLevelManager::Instance;
    if (level != nullptr) {
        // Must come before the empty test below. With two enemies in a KILL level, the first death
        // leaves one entry and no win, the second leaves none and calls OnWin. Empty refs go too,
        // as one left behind would keep the list from running empty.
        std::erase_if(level->lstAllEnemies, [this](const Ref<EnemyBase>& e) { return !e || e.Get() == this; });
    }
    if (SoundManager* sound = SoundManager::Instance) {
        sound->PlaySound(sound->acEnemyDie);
    }
    if (level != nullptr && level->questType == MapLevelManager::QUEST_TYPE::KILL && level->lstAllEnemies.empty()) {
        if (PlayerManager* hero = PlayerManager::Instance) {
            hero->OnWin(false);
        }
    }
}

// ---------------------------------------------------------------- contacts

void EnemyBase::OnTriggerEnter2D(Collider2D& other) {
    OnContactEnter(other);
}

void EnemyBase::OnCollisionEnter2D(Collision2D& collision) {
    if (collision.collider != nullptr) {
        OnContactEnter(*collision.collider);
    }
}

void EnemyBase::OnContactEnter(Collider2D& other) {
    // A dead enemy returns before the arrow is hidden below, so a corpse does not use up arrows.
    if (_charStage != CHAR_STATE::PLAYING) {
        return;
    }
    SceneObject& o = other.gameObject();
    bool lava = o.CompareTag(Utils::TAG_LAVA);
    bool arrow = o.CompareTag(kTagArrow);
    if (!lava && !arrow && !o.CompareTag(kTagTrapOther) && !o.CompareTag(Utils::TAG_GAS)) {
        return;
    }
    OnDie_();
    if (lava) {
        if (ObjectPoolerManager* pools = ObjectPoolerManager::Instance; pools != nullptr && pools->effectDestroyPooler) {
            pools->effectDestroyPooler->ShowAt(transform().position());
        }
    } else if (arrow) {
        o.SetActive(false);
    }
}

} // namespace kast
