#pragma once

#include "characters/character_layers.h"
#include "platform/core/component.h"
#include "platform/core/fields.h"
#include "platform/core/math.h"
#include "platform/physics/cast_hit.h"

#include <array>
#include <string>
#include <string_view>

namespace kast {

class ParticleEffect;
class RigidBody2D;
class SkeletonRenderer;
class TrackEntry;
struct SkeletonEvent;

// What every enemy shares: melee fighters, archers and monsters. An enemy looks left and right
// along two sight lines; a live hero or hostage on one sets it off (a melee enemy runs at it, an
// archer shoots, a monster rears up), and a target within reach is struck, unless the hero carries
// the sword: then the hero strikes first. Enemies die in traps, by arrows, by the sword and by
// anything heavy landing on their head. The kind comes from `enemyType`, not from the class.
//
// Enemies are drawn facing left at a positive horizontal scale of their skeleton.
class EnemyBase : public Component {
public:
    enum class ENEMY_TYPE : int { MELEE = 0, RANGE = 1, MONSTER = 2 };
    static constexpr std::array<const char*, 3> kEnemyTypeNames = {"MELEE", "RANGE", "MONSTER"};
    enum class CHAR_STATE : int { PLAYING = 0, DIE = 1, WIN = 2, RUNNING = 3 };
    static constexpr std::array<const char*, 4> kStateNames = {"PLAYING", "DIE", "WIN", "RUNNING"};

    static constexpr float kGroundRadius = 0.05f; // world units around `ground`
    static constexpr float kArrowSpeed = 4.0f;    // world units per second

    Ref<SceneObject> skull; // shown on death
    Ref<ParticleEffect> pBlood;
    ENEMY_TYPE enemyType = ENEMY_TYPE::MELEE;
    CHAR_STATE _charStage = CHAR_STATE::PLAYING;
    std::string sdaP1; // the skeletons ChoosePlayer switches between
    std::string sdaP2;
    Ref<SkeletonRenderer> saPlayer;
    std::string str_idle = "idle";
    std::string str_Lose = "death";
    std::string str_Att = "attack"; // the archer's shot; its events are the blows or the arrows
    std::string str_Run = "run";
    float moveSpeed = 1.2f; // a melee enemy's running speed, world units per second
    Ref<RigidBody2D> rig;
    int lmColl = CharacterLayers::kEnemySightMask;   // what the sight lines meet
    int lmPlayer = CharacterLayers::kEnemyReachMask; // what the reach check meets
    int lmMapObject = CharacterLayers::kGroundMask;  // what counts as ground
    Ref<SceneObject> body; // the body's hit parts, hidden on death
    Ref<SceneObject> head;
    CastHit hit2D;     // the last left sight line
    CastHit hit2D_1;   // the last right sight line
    CastHit hitPlayer; // the last reach check
    bool hitDown = false; // the last ground check found ground
    Vec2 vStart;          // the last left sight line
    Vec2 vEnd;
    Vec2 _vStart; // the last reach check
    Vec2 _vEnd;
    Ref<Transform> center; // start of every line
    Ref<Transform> left;   // end of the left sight line
    Ref<Transform> right;  // end of the right sight line
    Ref<Transform> ground; // at the feet: centre of the ground check
    Ref<Transform> leftAttack;  // end of the reach check and the arrow's start, facing left
    Ref<Transform> rightAttack; // the same, facing right
    bool _isCanMoveToTarget = false; // the last target seen is alive
    Vec2 _vStartHitDown; // the last ground check: `center` and `ground`
    Vec2 _vEndHitDown;
    Ref<SceneObject> target; // the last hero or hostage seen
    Vec2 vStartForward; // the last right sight line
    Vec2 vEndForward;

    // Dies; a second call changes nothing.
    virtual void OnDie_();
    // A live target is on a sight line.
    virtual void OnMoveToTarget();
    // Something is within reach.
    virtual void OnPrepareAttack();
    void HitDownMapObject();
    // Plays `anim_` on track 0 unless it is already the current animation there.
    void PlayAnim(const std::string& anim_, bool isLoop);
    // 0 wears sdaP1, 1 sdaP2; anything else changes nothing.
    void ChoosePlayer(int i);
    // The animation-event handler: the blow or the arrow of the attack.
    void OnAnimationEvent(TrackEntry& entry, const SkeletonEvent& e);

    // Facing left: the skeleton's horizontal scale is not negative.
    bool FacingLeft() const;
    std::string_view CurrentAnimation() const;
    bool IsDead() const { return _charStage == CHAR_STATE::DIE; }

    void Describe(Fields& f) override;
    template <class M> static void DescribeMethods(M& m) {
        m("OnDie_", &EnemyBase::OnDie_);
        m("ChoosePlayer", &EnemyBase::ChoosePlayer);
    }

    void Awake() override;
    // First frame: joins the level's live enemies and listens to its animation.
    void Start() override;
    // Physics step: ground, sight lines, reach.
    void FixedUpdate() override;
    void OnTriggerEnter2D(Collider2D& other) override;
    void OnCollisionEnter2D(Collision2D& collision) override;
    void OnDestroy() override;

protected:
    // What a sight line saw: a live hero or hostage sets the enemy off.
    void LookAt(const CastHit& sight);
    // The attack point on the side the enemy faces (`strictly` left: a zero scale counts as right).
    Transform* AttackPoint(bool strictly) const;
    void Shoot();
    void SetVelocity(Vec2 v);
    void OnContactEnter(Collider2D& other);

private:
    Ref<SkeletonRenderer> m_listening;
    void* m_listeningState = nullptr;
    int m_eventListener = 0;
    void SubscribeAnimation();
};

} // namespace kast
