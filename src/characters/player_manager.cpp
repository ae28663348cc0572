/*
 * Runs the hero from the start of the level to its win or death. A physics step casts up to three
 * lines, stores the hits, and then decides from them and the shared walking flags whether to set
 * off, hold, hop or walk, so the casts must come before the decisions. Contacts, the sword and
 * attacks change the same flags from outside the step. Delays run as routines, and those that
 * change the hero's state test it again after the wait. Two animation callbacks complete the flow:
 * the end of an opening starts the victory display, and an event in the attack kills the struck
 * enemy.
 */
#include "characters/player_manager.h"

#include "characters/character_support.h"
#include "characters/enemy_base.h"
#include "characters/hero_selection.h"
#include "frontend/sound_manager.h"
#include "game/game_manager.h"
#include "game/map_level_manager.h"
#include "game/utils.h"
#include "platform/anim/animation_state.h"
#include "platform/core/log.h"
#include "platform/core/scene_object.h"
#include "platform/physics/collision_2d.h"
#include "platform/physics/physics_2d.h"
#include "platform/physics/rigid_body_2d.h"
#include "platform/render/skeleton_renderer.h"

#include <algorithm>

namespace kast {

namespace {

constexpr const char* kTagChangeDir = "ChangeDir";
constexpr const char* kTagTrapOther = "Trap_Other";
constexpr const char* kTagArrow = "arrow";
constexpr const char* kTagChan = "Chan";
constexpr const char* kNameFallingStone = "FallingStone";
constexpr const char* kTestSwordSkin = "kiem";

using GS = GameManager::GAMESTATE;

} // namespace

// Lists the set-up values: animation names, skeleton files, masks, markers and speed. Running
// state such as pState, isTakeSword and beginMove is left out and starts from the header's
// defaults.
void PlayerManager::Describe(Fields& f) {
    f("skull", skull);
    f("effectDie", effectDie);
    f("sdaP1", sdaP1);
    f("sdaP2", sdaP2);
    f("str_idle", str_idle);
    f("str_Win", str_Win);
    f("str_Win2", str_Win2);
    f("str_Lose", str_Lose);
    f("str_Move", str_Move);
    f("str_Att", str_Att);
    f("str_OpenWithoutSword", str_OpenWithoutSword);
    f("str_OpenWithSword", str_OpenWithSword);
    f("str_MoveWithSword", str_MoveWithSword);
    f("str_Blink", str_Blink);
    f("lmColl", lmColl);
    f("lmMapObject", lmMapObject);
    f("saPlayer", saPlayer);
    f("_rig2D", _rig2D);
    f("moveSpeed", moveSpeed);
    f("leftCheckStick", leftCheckStick);
    f("rightCheckStick", rightCheckStick);
    f("leftJump", leftJump);
    f("rightJump", rightJump);
    f("ground", ground);
    f("body", body);
}

// ---------------------------------------------------------------- set-up

void PlayerManager::Awake() {
    // Instance and the contact registration come before the skeleton check, so a hero without a
    // skeleton can still be found through both.
    Instance = this;
    HeroContact::Register(*this, *this);
    CharacterLayers::Apply();
    if (!saPlayer) {
        saPlayer = GetComponent<SkeletonRenderer>();
    }
    if (!_rig2D) {
        _rig2D = GetComponent<RigidBody2D>();
    }
    if (!saPlayer) {
        log::Error("the hero \"", gameObject().name, "\" has no skeleton; it cannot be seen or animated");
        return;
    }
    characters::TakeFacingFromObject(*saPlayer);
    // With no selected hero the skeleton keeps the skin it already has.
    if (const HeroData::Info* hero = HeroSelection::Get()) {
        characters::Dress(*saPlayer, {hero->nameSkin});
    }
}

void PlayerManager::Start() {
    if (GameManager* gm = GameManager::Instance) {
        gm->gTargetFollow = &gameObject();
    }
    OnIdleState();
    SubscribeAnimation();
}

// The listener ids belong to the state that issued them, so they are removed only while the
// skeleton still uses that state. Instance is cleared only if it still points here, since a newer
// hero may have taken it over in its own Awake.
void PlayerManager::OnDestroy() {
    if (m_listening && m_listeningState == &m_listening->state()) {
        m_listening->state().RemoveListener(m_completeListener);
        m_listening->state().RemoveListener(m_eventListener);
    }
    HeroContact::Unregister(*this);
    if (Instance == this) {
        Instance = nullptr;
    }
}

// Does nothing when already listening to this very state, so calling it again does not double the
// callbacks. The state is compared as well as the skeleton, because ChoosePlayer keeps the
// skeleton object and changes the state under it.
void PlayerManager::SubscribeAnimation() {
    if (!saPlayer) {
        return;
    }
    AnimationState& state = saPlayer->state();
    if (m_listening == saPlayer.Get() && m_listeningState == &state) {
        return;
    }
    // The callbacks hold a Ref and test it, so one that arrives after the hero is gone does
    // nothing.
    Ref<PlayerManager> self(this);
    // The opening finished: the victory display follows.
    m_completeListener = state.AddCompleteListener([self](TrackEntry&) {
        if (!self) {
            return;
        }
        std::string_view current = self->CurrentAnimation();
        if (!current.empty() && (current == self->str_OpenWithSword || current == self->str_OpenWithoutSword)) {
            self->StartRoutine(self->ISShowWin());
        }
    });
    m_eventListener = state.AddEventListener([self](TrackEntry& entry, const SkeletonEvent& e) {
        if (self) {
            self->Event(entry, e);
        }
    });
    m_listening = saPlayer;
    m_listeningState = &state;
}

void PlayerManager::ChoosePlayer(int i) {
    if (i != 0 && i != 1) {
        return;
    }
    // An empty file name counts as a missing skeleton: it is logged and the current one stays.
    const std::string& file = i == 0 ? sdaP1 : sdaP2;
    if (!saPlayer || file.empty()) {
        log::Warning("the hero \"", gameObject().name, "\" has no skeleton ", i, " to choose");
        return;
    }
    saPlayer->SetSkeletonFile(file);
    // A new skeleton comes with a new animation state: the callbacks move over to it.
    SubscribeAnimation();
    PlayAnim(str_idle, true);
}

// ---------------------------------------------------------------- queries and small steps

std::string_view PlayerManager::CurrentAnimation() const {
    return characters::CurrentAnimation(saPlayer.Get());
}

bool PlayerManager::IsFinaleAnimation(std::string_view name) const {
    // An empty name is rejected first; with no animation running it would otherwise match a
    // victory or opening name left blank.
    if (name.empty()) {
        return false;
    }
    return name == str_Win || name == str_Win2 || name == str_OpenWithSword || name == str_OpenWithoutSword;
}

bool PlayerManager::FacingRight() {
    // Without a skeleton the hero counts as facing right, so the casts still have a side to aim
    // at.
    return !saPlayer || saPlayer->skeleton().scaleX >= 0.0f;
}

void PlayerManager::PlayAnim(const std::string& anim_, bool isLoop) {
    characters::PlayUnlessCurrent(saPlayer.Get(), anim_, isLoop);
}

void PlayerManager::SetVelocity(Vec2 v) {
    if (_rig2D) {
        _rig2D->SetVelocity(v);
    }
}

float PlayerManager::VerticalVelocity() const {
    return _rig2D ? _rig2D->velocity().y : 0.0f;
}

void PlayerManager::StandUpright() {
    transform().SetRotation(0.0f);
    if (_rig2D) {
        _rig2D->SetConstraints(RigidBody2D::FreezeRotation);
    }
}

// True once no entry refers to a pin any more. An empty list is true as well, so a level without
// key pins lets the hero go after the usual start delay. Without a manager or a level the answer
// is false and the hero stays.
bool PlayerManager::NoKeyPinLeft() const {
    GameManager* gm = GameManager::Instance;
    if (gm == nullptr || !gm->mapLevel) {
        return false;
    }
    const auto& pins = gm->mapLevel->lstAllStick;
    return std::none_of(pins.begin(), pins.end(), [](const Ref<StickBarrier>& pin) { return bool(pin); });
}

void PlayerManager::OnIdleState() {
    pState = P_STATE::PLAYING;
    SetVelocity({0.0f, 0.0f});
    beginMove = false;
    if (saPlayer) {
        saPlayer->state().SetAnimation(1, str_Blink, false);
    }
    PlayAnim(str_idle, true);
}

// Time adds up only while the idle animation is current, since Update calls this only then.
// Standing for 1.5 seconds, walking, then standing for 0.5 more reaches 2.0 and blinks.
void PlayerManager::HeroBlink(float dt) {
    timeBlink += dt;
    if (timeBlink >= timeConst) {
        if (saPlayer) {
            saPlayer->state().SetAnimation(1, str_Blink, false);
        }
        timeBlink = 0.0f;
    }
}

void PlayerManager::Update(float dt) {
    if (!str_idle.empty() && CurrentAnimation() == str_idle) {
        HeroBlink(dt);
    }
}

// ---------------------------------------------------------------- the physics step

void PlayerManager::FixedUpdate() {
    // The step rests until playerMove is set, and again while an opening or victory animation is
    // current.
    GameManager* gm = GameManager::Instance;
    if (gm == nullptr || !gm->playerMove) {
        return;
    }
    if (IsFinaleAnimation(CurrentAnimation())) {
        return;
    }
    CheckStickBarrier();
    CheckVatCan();
    HitDownMapObject();
    if (hitDown) {
        isJump = false;
        // Until beginMove is set, each grounded step starts another delayMove, so several can be
        // waiting at once; each repeats its tests and takes its direction from the facing.
        if (!beginMove && !isTakeSword && NoKeyPinLeft()) {
            PrepareRotate();
        }
    }
    // The forward cast shares the ground mask, so it can also find the bottom wall, which is no
    // reason to hop. A stone named FallingStone is not hopped over either, while an object tagged
    // Chan is, whatever its name.
    if (hitForward && !hitForward.gameObject()->CompareTag(Utils::TAG_WALL_BOTTOM)) {
        SceneObject& ahead = *hitForward.gameObject();
        bool stone = ahead.CompareTag(Utils::TAG_STONE) && ahead.name != kNameFallingStone;
        if (stone || ahead.CompareTag(kTagChan)) {
            HeroJump();
        }
    }
    // Walking comes after the hop, and Walk hands the vertical velocity back unchanged, so a hop
    // started just above goes on rising.
    if (beginMove && gm->gameState != GS::WIN) {
        if (isMoveLeft) {
            MoveLeft();
        } else if (isMoveRight) {
            MoveRight();
        }
    }
}

// The line runs from the body to the marker on the facing side. When the hero is dead or a marker
// is not set, hit2D keeps its last result.
void PlayerManager::CheckStickBarrier() {
    if (pState == P_STATE::DIE || !body) {
        return;
    }
    const Ref<Transform>& end = FacingRight() ? rightCheckStick : leftCheckStick;
    if (end) {
        hit2D = Physics2D::LineCast(body->position(), end->position(), lmColl);
    }
}

void PlayerManager::CheckVatCan() {
    if (pState == P_STATE::DIE || !beginMove || !ground) {
        return;
    }
    const Ref<Transform>& end = FacingRight() ? rightJump : leftJump;
    if (end) {
        hitForward = Physics2D::LineCast(ground->position(), end->position(), lmMapObject);
    }
}

void PlayerManager::HitDownMapObject() {
    if (pState == P_STATE::DIE || !ground) {
        return;
    }
    // With the feet at y 1.0 the line ends at 0.85; a hit on the ground mask within it counts as
    // standing.
    Vec2 from = ground->position();
    hitDown = Physics2D::LineCast(from, from - Vec2{0.0f, kGroundCheckDepth}, lmMapObject);
}

void PlayerManager::PrepareRotate() {
    GameManager* gm = GameManager::Instance;
    if (gm != nullptr && gm->playerMove) {
        StartRoutine(delayMove());
    }
}

// The tests come after the wait because the hero may have died, won, taken the sword or left the
// ground during it. The direction is the facing at that moment, not the one when the wait began.
Routine PlayerManager::delayMove() {
    co_await WaitSeconds{kStartDelay};
    if (IsFinaleAnimation(CurrentAnimation()) || isTakeSword || pState == P_STATE::DIE ||
        pState == P_STATE::WIN || !hitDown) {
        co_return;
    }
    beginMove = true;
    isMoveRight = FacingRight();
    isMoveLeft = !isMoveRight;
}

// Only an unarmed hero is held by a pin; with the sword, hit2D is ignored. With moveSpeed 1.5 a
// step to the left sets -1.5 sideways and keeps the vertical velocity, so falls and hops go on.
void PlayerManager::Walk(float direction) {
    bool finale = IsFinaleAnimation(CurrentAnimation());
    if (hit2D && !isTakeSword) {
        // Held in front of a pin; beginMove stays set, so the walk resumes once it has gone.
        if (pState == P_STATE::DIE) {
            return;
        }
        SetVelocity({0.0f, VerticalVelocity()});
        if (!finale) {
            PlayAnim(str_idle, true);
        }
        return;
    }
    if (pState == P_STATE::DIE) {
        SetVelocity({0.0f, VerticalVelocity()});
        return;
    }
    SetVelocity({direction * moveSpeed, VerticalVelocity()});
    if (!finale) {
        PlayAnim(isTakeSword ? str_MoveWithSword : str_Move, true);
    }
}

void PlayerManager::MoveLeft() {
    Walk(-1.0f);
}

void PlayerManager::MoveRight() {
    Walk(1.0f);
}

// isJump blocks a second hop until a ground check hits again.
void PlayerManager::HeroJump() {
    if (pState == P_STATE::DIE || pState == P_STATE::WIN || isJump) {
        return;
    }
    // The facing's scale is the sideways speed; a walking step later in the same physics step
    // replaces it with the walking speed.
    float sideways = saPlayer ? saPlayer->skeleton().scaleX : 0.0f;
    SetVelocity({sideways, kHopSpeed});
    isJump = true;
}

// ---------------------------------------------------------------- contacts

void PlayerManager::OnTriggerEnter2D(Collider2D& other) {
    OnContactEnter(other);
}

void PlayerManager::OnCollisionEnter2D(Collision2D& collision) {
    if (collision.collider != nullptr) {
        OnContactEnter(*collision.collider);
    }
}

void PlayerManager::OnContactEnter(Collider2D& other) {
    SceneObject& o = other.gameObject();
    GameManager* gm = GameManager::Instance;
    // Without a GameManager the hero's own state alone decides.
    auto mayDie = [this, gm] { return IsInPlay() && (gm == nullptr || gm->gameState != GS::WIN); };
    if (o.CompareTag(kTagChangeDir)) {
        // The marker's horizontal scale gives the direction: 1 turns the hero right, -1 left, and
        // 0 counts as left. The flags and the skeleton change together, so the casts look the way
        // the hero walks.
        float s = o.transform.localScale().x;
        isMoveRight = s > 0.0f;
        isMoveLeft = !isMoveRight;
        if (isTakeSword) {
            beginMove = true; // armed, only a marker sets the hero going
        }
        if (saPlayer) {
            saPlayer->skeleton().scaleX = s > 0.0f ? 1.0f : -1.0f;
        }
    } else if (o.CompareTag(kTagTrapOther)) {
        if (mayDie()) {
            OnPlayerDie(true);
        }
    } else if (o.CompareTag(kTagArrow)) {
        o.SetActive(false); // back to its pool, whatever became of the hero
        if (mayDie()) {
            OnPlayerDie(true);
        }
    }
}

// ---------------------------------------------------------------- sword and combat

void PlayerManager::OnTakeSword(Transform& _tr) {
    isTakeSword = true;
    _tr.gameObject().SetActive(false);
    if (saPlayer) {
        GameManager* gm = GameManager::Instance;
        // The first match decides: the test skin in a test, the selected hero's armed skin, the
        // current skin's name with "-sword" added (a skin "knight" needs "knight-sword" in the
        // skeleton), the current skin together with the sword skin, or the sword skin alone.
        if (gm != nullptr && gm->isTest) {
            characters::Dress(*saPlayer, {kTestSwordSkin});
        } else if (const HeroData::Info* hero = HeroSelection::Get()) {
            characters::Dress(*saPlayer, {hero->nameSkinSword});
        } else if (const std::string armed = saPlayer->skin + "-sword";
                   !saPlayer->skin.empty() && saPlayer->skeleton().FindSkin(armed) != nullptr) {
            // No save hub: the configured hero's own armed skin.
            characters::Dress(*saPlayer, {armed});
        } else if (!saPlayer->skin.empty()) {
            characters::Dress(*saPlayer, {saPlayer->skin, kTestSwordSkin});
        } else {
            characters::Dress(*saPlayer, {kTestSwordSkin});
        }
    }
    if (SoundManager* sm = SoundManager::Instance) {
        sm->PlaySound(sm->acTakeSword);
    }
    isMoveLeft = false;
    isMoveRight = false;
    // This also clears beginMove. A delayMove still waiting gives up when it sees isTakeSword, so
    // the hero stands until a direction marker sets it going.
    OnIdleState();
}

// Kills no one by itself: it remembers the enemy, and the attack's animation event does the
// killing through Event. Repeated calls do not restart a swing, because PlayAnim skips the
// animation already current, but each starts another wait for standing.
void PlayerManager::OnAttackEnemy(EnemyBase* _enBase) {
    enBase = _enBase;
    PlayAnim(str_Att, false);
    isMoveRight = false;
    beginMove = false;
    isMoveLeft = false;
    SetVelocity({0.0f, 0.0f});
    StartRoutine(IEWaitToIdleAfterAttack());
}

Routine PlayerManager::IEWaitToIdleAfterAttack() {
    co_await WaitSeconds{kAttackToIdle};
    // A hero that died during the swing stays dead, and one that reached its goal keeps its
    // opening or victory: only a hero still fighting stands again.
    if (pState == P_STATE::DIE || IsFinaleAnimation(CurrentAnimation())) {
        co_return;
    }
    OnIdleState();
}

// An event of the attack animation counts as a blow whatever the event is called. Events of other
// animations, or with no enemy remembered, do nothing.
void PlayerManager::Event(TrackEntry& entry, const SkeletonEvent& /*e*/) {
    if (!str_Att.empty() && entry.Name() == str_Att && enBase) {
        enBase->OnDie_();
    }
}

// ---------------------------------------------------------------- death and win

void PlayerManager::OnPlayerDie(bool effect) {
    // Once gameState is WIN a death is ignored. Otherwise pState becomes DIE before the show, and
    // the waiting delayMove, attack and win routines find it there and give up.
    GameManager* gm = GameManager::Instance;
    if (gm != nullptr && gm->gameState == GS::WIN) {
        return;
    }
    pState = P_STATE::DIE;
    if (gm != nullptr) {
        gm->gameState = GS::LOSE;
    }
    SetVelocity({0.0f, 0.0f});
    if (_rig2D) {
        _rig2D->SetConstraints(RigidBody2D::FreezePositionX);
    }
    StandUpright();
    PlayAnim(str_idle, true);
    // Both objects follow the flag, so a death without effect also hides them.
    if (effectDie) {
        effectDie->SetActive(effect);
    }
    if (skull) {
        skull->SetActive(effect);
    }
    if (SoundManager* sm = SoundManager::Instance) {
        sm->PlaySound(sm->acHeroDie);
    }
    if (saPlayer) {
        // Track 1 fades out over 0.2 seconds, so no blink plays on over the death animation.
        saPlayer->state().SetEmptyAnimation(1, 0.2f);
    }
    PlayAnim(str_Lose, false);
    StartRoutine(IEWait(effect));
}

Routine PlayerManager::IEWait(bool /*effect*/) {
    co_await WaitSeconds{kLoseReportDelay};
    if (MapLevelManager* level = MapLevelManager::Instance) {
        level->OnLose();
    }
}

// Without playcollect the victory display starts directly. With it the opening plays once, guarded
// by win, and two paths run side by side: delayWin confirms the win, while the completed opening
// starts ISShowWin through the callback.
void PlayerManager::OnWin(bool playcollect) {
    SetVelocity({0.0f, VerticalVelocity()});
    StandUpright();
    beginMove = false;
    if (!playcollect) {
        StartRoutine(ISShowWin());
        return;
    }
    if (win) {
        return;
    }
    PlayAnim(isTakeSword ? str_OpenWithSword : str_OpenWithoutSword, false);
    win = true;
    isMoveLeft = false;
    isMoveRight = false;
    StartRoutine(delayWin());
}

Routine PlayerManager::delayWin() {
    co_await WaitSeconds{kWinConfirmDelay};
    // Until this point pState has not become WIN, so a trap can still kill the hero during the
    // wait; DIE then drops the confirmation.
    if (pState == P_STATE::DIE) {
        co_return;
    }
    if (GameManager* gm = GameManager::Instance) {
        gm->gameState = GS::WIN;
    }
    pState = P_STATE::WIN;
}

// Counted from the end of the opening, the victory animation comes at 0.5 seconds and the report
// to the level at 1.0.
Routine PlayerManager::ISShowWin() {
    co_await WaitSeconds{0.5f};
    if (!(CurrentAnimation() == str_Lose && pState == P_STATE::DIE)) {
        GameManager* gm = GameManager::Instance;
        bool hostage = gm != nullptr && gm->mapLevel &&
                       gm->mapLevel->questType == MapLevelManager::QUEST_TYPE::SAVE_HOSTAGE;
        if (hostage) {
            PlayAnim(str_Win2, false);
        } else {
            PlayAnim(str_Win, true);
        }
    }
    co_await WaitSeconds{0.5f};
    if (MapLevelManager* level = MapLevelManager::Instance) {
        level->OnWin();
    }
}

} // namespace kast
