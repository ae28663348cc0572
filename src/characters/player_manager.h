#pragma once

#include "characters/character_layers.h"
#include "mechanics/hero_contact.h"
#include "platform/core/component.h"
#include "platform/core/fields.h"
#include "platform/core/routine.h"
#include "platform/physics/cast_hit.h"

#include <array>
#include <string>
#include <string_view>

namespace kast {

class EnemyBase;
class RigidBody2D;
class SkeletonRenderer;
class TrackEntry;
struct SkeletonEvent;

// The hero: stands until every key pin is gone, then walks the way it faces, is held by pins in
// its way, hops over stones and obstacles, turns at direction markers, takes up the sword, strikes
// enemies, and ends the level by reaching its goal or by dying. The player never steers it.
//
// Its object carries the body collider (tagged "BodyPlayer"), the rigid body and the skeleton; the
// marker points the casts start from and aim at are children. The puzzle's matter, traps and chest
// reach it through HeroContact.
class PlayerManager : public Component, public HeroContact {
public:
    enum class P_STATE : int { PLAYING = 0, DIE = 1, WIN = 2, RUNNING = 3 };
    static constexpr std::array<const char*, 4> kStateNames = {"PLAYING", "DIE", "WIN", "RUNNING"};

    // The hero of the running level.
    static inline PlayerManager* Instance = nullptr;
    static constexpr float timeConst = 2.0f; // seconds between blinks while standing

    static constexpr float kGroundCheckDepth = 0.15f; // world units below `ground`
    static constexpr float kHopSpeed = 4.0f;           // world units per second, upwards
    static constexpr float kStartDelay = 0.25f;        // seconds from the last key pin to the walk
    static constexpr float kWinConfirmDelay = 1.0f;    // seconds from reaching the goal to WIN
    static constexpr float kLoseReportDelay = 0.1f;    // seconds from death to the lose report
    static constexpr float kAttackToIdle = 1.0f;       // seconds from a swing to standing again

    Ref<SceneObject> skull;     // shown on a death with effect
    Ref<SceneObject> effectDie; // the death effect, shown with the skull
    std::string sdaP1 = "skeletons/hero.json"; // the skeletons ChoosePlayer switches between
    std::string sdaP2;
    std::string str_idle = "idle";
    std::string str_Win = "victory";                 // looped
    std::string str_Win2 = "victory_hostage";        // once, in save-the-hostage levels
    std::string str_Lose = "death";
    std::string str_Move = "walk";
    std::string str_Att = "attack";                  // its events are the blows
    std::string str_OpenWithoutSword = "open";       // once, on reaching the goal
    std::string str_OpenWithSword = "open_sword";    // once, on reaching the goal with the sword
    std::string str_MoveWithSword = "walk_sword";
    std::string str_Blink = "blink";                 // on track 1, over whatever track 0 shows
    bool isTakeSword = false; // carries the sword; never cleared within a level
    int lmColl = CharacterLayers::kHeroPinMask;     // what counts as a pin in the way
    int lmMapObject = CharacterLayers::kGroundMask; // ground, stones and obstacles
    Ref<SkeletonRenderer> saPlayer;
    Ref<RigidBody2D> _rig2D;
    float moveSpeed = 1.5f; // world units per second
    P_STATE pState = P_STATE::PLAYING;
    bool beginMove = false; // walking, or held in front of a pin while walking
    bool isMoveLeft = false;
    bool isMoveRight = false;
    CastHit hit2D;      // the last pin check
    CastHit hitDown;    // the last ground check
    CastHit hitForward; // the last forward check
    Ref<EnemyBase> enBase; // the enemy being struck
    float timeBlink = 0.0f; // seconds towards the next blink
    Ref<Transform> leftCheckStick;  // end of the pin check, facing left
    Ref<Transform> rightCheckStick; // end of the pin check, facing right
    Ref<Transform> leftJump;        // end of the forward check, facing left
    Ref<Transform> rightJump;       // end of the forward check, facing right
    Ref<Transform> ground;          // at the feet: start of the ground and forward checks
    Ref<Transform> body;            // in the body: start of the pin check
    bool isJump = false; // a hop is under way
    bool win = false;    // the collect-win has started

    // Plays `anim_` on track 0 unless it is already the current animation there.
    void PlayAnim(const std::string& anim_, bool isLoop);
    // Back to standing: state PLAYING, still, not walking, a blink, the idle animation.
    void OnIdleState();
    void HeroBlink(float dt);
    void CheckStickBarrier();
    void CheckVatCan();
    void HitDownMapObject();
    void PrepareRotate();
    void HeroJump();
    void MoveLeft();
    void MoveRight();
    // 0 wears sdaP1, 1 sdaP2; anything else changes nothing.
    void ChoosePlayer(int i);

    void OnTakeSword(Transform& _tr);
    // Called by an enemy that finds the armed hero in its reach, every step it does.
    void OnAttackEnemy(EnemyBase* _enBase);
    void OnPlayerDie(bool effect) override;
    void OnWin(bool playcollect) override;
    // The state the level's matter and traps read.
    State HeroState() const override { return static_cast<State>(pState); }
    // The animation-event handler: a blow of the attack kills the enemy being struck.
    void Event(TrackEntry& entry, const SkeletonEvent& e);

    Routine delayMove();
    Routine IEWaitToIdleAfterAttack();
    Routine IEWait(bool effect);
    Routine delayWin();
    Routine ISShowWin();

    // Facing right: the skeleton's horizontal scale is not negative.
    bool FacingRight();
    // The animation on track 0.
    std::string_view CurrentAnimation() const;
    // One of the opening and victory animations: while it plays the hero's step logic rests.
    bool IsFinaleAnimation(std::string_view name) const;
    // In play: PLAYING or RUNNING.
    bool IsInPlay() const { return pState == P_STATE::PLAYING || pState == P_STATE::RUNNING; }

    void Describe(Fields& f) override;
    template <class M> static void DescribeMethods(M& m) {
        m("OnIdleState", &PlayerManager::OnIdleState);
        m("OnPlayerDie", &PlayerManager::OnPlayerDie);
        m("OnWin", &PlayerManager::OnWin);
        m("ChoosePlayer", &PlayerManager::ChoosePlayer);
    }

    // On creation: becomes the hero of the level and wears the selected hero's skin.
    void Awake() override;
    // First frame: the camera's end target, standing, and the animation callbacks.
    void Start() override;
    void Update(float dt) override;
    void FixedUpdate() override;
    void OnTriggerEnter2D(Collider2D& other) override;
    void OnCollisionEnter2D(Collision2D& collision) override;
    void OnDestroy() override;

private:
    // The hero's own contact rules: direction markers, traps, arrows.
    void OnContactEnter(Collider2D& other);
    // One walking step: held in front of a pin, or on at moveSpeed; -1 left, +1 right.
    void Walk(float direction);
    void SetVelocity(Vec2 v);
    float VerticalVelocity() const;
    // The body stops turning and stands upright.
    void StandUpright();
    void SubscribeAnimation();
    bool NoKeyPinLeft() const;

    Ref<SkeletonRenderer> m_listening; // the skeleton whose callbacks reach this hero
    void* m_listeningState = nullptr;  // its animation state at the time (ChoosePlayer makes a new one)
    int m_completeListener = 0;
    int m_eventListener = 0;
};

} // namespace kast
