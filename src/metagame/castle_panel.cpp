/*
 * Runs a castle build as a chain of steps handed on by buttons, animation events and a timer.
 * BtnFindObj picks the piece and starts the roulette, whose events count down countChangeImg;
 * EventDisableAnim then settles the build through UnlockCastle, CloseANimPanel brings on the
 * hammer, and delayActive shows the piece. The fields findout, countChangeImg and randomCastle
 * carry the build between these steps, while building() and the visible effects hold off a second
 * build or a close. What lasts is the saved pieces, the castle level and the coins, from which the
 * panel is redrawn on enabling.
 */
#include "metagame/castle_panel.h"

#include "frontend/menu_controller.h"
#include "frontend/sound_manager.h"
#include "frontend/ui_refs.h"
#include "game/utils.h"
#include "metagame/data_controller.h"
#include "metagame/data_param.h"
#include "platform/anim/animation_player.h"
#include "platform/content/content.h"
#include "platform/core/log.h"
#include "platform/core/random.h"
#include "platform/core/scene_object.h"
#include "platform/input/back_button.h"
#include "platform/render/particle_effect.h"
#include "platform/ui/button.h"
#include "platform/ui/image.h"
#include "platform/ui/skeleton_graphic.h"
#include "platform/ui/text.h"

#include <algorithm>

namespace kast {

namespace {

// An object counts as shown only if its parents are active too; an empty reference counts as
// hidden.
bool Shown(const Ref<SceneObject>& o) {
    return o && o->activeInHierarchy();
}

template <class T> bool Shown(const Ref<T>& c) {
    return c && c->gameObject().activeInHierarchy();
}

} // namespace

void CastlePanel::Describe(Fields& f) {
    PopupPanel::Describe(f);
    f("priceCatalogue", priceCatalogue);
    f("castle", castle);
    f("BG", BG);
    f("btnCloseAnimPanel", btnCloseAnimPanel);
    f("effectTake", effectTake);
    f("btnBuy", btnBuy);
    f("effectsmokehouse", effectsmokehouse);
    f("effectsmokebua", effectsmokebua);
    f("btnClose", btnClose);
    f("sk", sk);
    f("priceText", priceText);
    f("coinText", coinText);
    f("displayImg", displayImg);
    f("AnimPanel", AnimPanel);
    f("txtRoulette", txtRoulette);
    f("txtProgress", txtProgress);
    f("imgProgress", imgProgress);
    f("txtHint", txtHint);
    f("gComplete", gComplete);
    f("gPips", gPips);
    f("pipLit", pipLit);
    f("pipDark", pipDark);
    f("acTick", acTick.name);
    f("acFound", acFound.name);
    f("acStrike", acStrike.name);
    f("acBuilt", acBuilt.name);
}

void CastlePanel::Awake() {
    // A clip name set in the configuration is kept; only empty ones take the default.
    for (auto [clip, name] : {std::pair{&acTick, "castleTick"}, std::pair{&acFound, "castleFound"},
                              std::pair{&acStrike, "castleStrike"}, std::pair{&acBuilt, "castleBuilt"}}) {
        if (clip->name.empty()) {
            *clip = SoundManager::Named(name);
        }
    }
    LoadPrices();
    if (castle.empty() && BG) {
        for (Transform* child : BG->transform.children()) {
            // Each child gets a slot in child order, because the position in this list is also the
            // piece's index in the save.
            castle.emplace_back(child->gameObject().GetComponent<Image>());
        }
    }
    if (static_cast<int>(castle.size()) != kPieces) {
        log::Error("the castle picture holds ", castle.size(), " pieces, not ", kPieces,
                   "; only the pieces it holds are shown");
    }
}

void CastlePanel::LoadPrices() {
    if (!priceCatalogue.empty()) {
        prices.clear();
        Content::ReadDescribedWith(
            priceCatalogue, [this](Fields& f) { f("prices", prices); },
            "a castle price list is an object { \"prices\": [...] }");
    }
    // A negative price would add coins when UnlockCastle subtracts it. This runs before the
    // padding below, so the price repeated there is not negative either.
    for (size_t i = 0; i < prices.size(); ++i) {
        if (prices[i] < 0) {
            log::Warning(priceCatalogue, ": the price of castle level ", i, " is ", prices[i],
                         "; it reads as 0");
            prices[i] = 0;
        }
    }
    if (static_cast<int>(prices.size()) < kPieces) {
        // Pads with the last known price: 25 prices ending in 500 get two more of 500, and an
        // empty list becomes 27 prices of 1000.
        const int last = prices.empty() ? 1000 : prices.back();
        log::Error(priceCatalogue, ": ", prices.size(), " castle prices for ", kPieces,
                   " pieces; the missing ones cost ", last);
        prices.resize(kPieces, last);
    }
}

void CastlePanel::OnEnable() {
    PopupPanel::OnEnable();
    // A build never outlives the panel (it cannot close meanwhile): it opens at rest.
    findout = false;
    countChangeImg = 0;
    if (AnimationPlayer* roulette = AnimPanel.Get()) {
        roulette->SetEnabled(false);
        roulette->gameObject().SetActive(false);
    }
    for (const Ref<SceneObject>* o : {&effectTake, &btnCloseAnimPanel, &effectsmokehouse, &effectsmokebua}) {
        ui::Show(*o, false);
    }
    ui::Show(sk, false);
    ShowCoins();
    DisplayBegin();
    ShowBuildButtons(true);
    ShowPips();
    // DisplayBegin attaches the listener only if the panel already counts as active; this call
    // covers the other case and does nothing when the listener is in place.
    Listen();
}

void CastlePanel::OnDisable() {
    StopListening();
    PopupPanel::OnDisable();
}

void CastlePanel::DisplayBegin() {
    if (SkeletonGraphic* hammer = sk.Get()) {
        // Detach before Initialize: StopListening removes the listener only while the hammer still
        // has the state it was added to.
        StopListening();
        hammer->Initialize();
        if (isActiveAndEnabled()) {
            Listen();
        }
    }
    if (DataController* hub = DataController::instance) {
        const int last = static_cast<int>(castle.size()) - 1;
        // The level is brought into the range of the pieces held, so with 27 pieces a saved 30
        // becomes 26. With no pieces there is no valid range and the level is left as it is.
        if (last >= 0 && (DataParam::currentLevelCastle < 0 || DataParam::currentLevelCastle > last)) {
            log::Warning("saved castle level ", DataParam::currentLevelCastle, " is outside 0..", last,
                         "; it reads as ", std::clamp(DataParam::currentLevelCastle, 0, last));
            DataParam::currentLevelCastle = std::clamp(DataParam::currentLevelCastle, 0, last);
        }
        for (size_t i = 0; i < hub->saveCastle.size() && i < castle.size(); ++i) {
            ui::Show(castle[i], hub->saveCastle[i].unlock);
        }
    }
    ui::SetText(priceText, std::to_string(Price()));
    ShowProgress();
}

// Counts saved records, not images. Without a hub the answer is 0, which ShowBuildButtons takes as
// nothing left to build.
int CastlePanel::PiecesLeft() const {
    DataController* hub = DataController::instance;
    if (hub == nullptr) {
        return 0;
    }
    return static_cast<int>(std::count_if(hub->saveCastle.begin(), hub->saveCastle.end(),
                                          [](const SaveCastle& piece) { return !piece.unlock; }));
}

int CastlePanel::Price() const {
    if (prices.empty()) {
        return 0;
    }
    // The level is the index: level 3 costs prices[3], and a level past the end costs the last
    // price.
    return prices[static_cast<size_t>(
        std::clamp(DataParam::currentLevelCastle, 0, static_cast<int>(prices.size()) - 1))];
}

// The three tests cover successive stages: findout until the build is settled, AnimPanel until its
// card is closed, and sk while the hammer works. The closing dust is not included, so callers test
// it themselves.
bool CastlePanel::building() const {
    return findout || Shown(AnimPanel) || Shown(sk);
}

void CastlePanel::ShowCoins() {
    ui::SetText(coinText, std::to_string(Utils::currentCoin));
}

void CastlePanel::ShowProgress() {
    // With 20 pieces left, 7 are built: the text reads 7/27 and the bar fills to about 0.26.
    const int built = kPieces - PiecesLeft();
    ui::SetText(txtProgress, std::to_string(built) + "/" + std::to_string(kPieces));
    if (Image* bar = imgProgress.Get()) {
        bar->fillAmount = static_cast<float>(built) / static_cast<float>(kPieces);
    }
}

// Pass false for idle while a build runs: the find and close buttons hide and the hint stays up,
// even for the last piece. BtnFindObj passes false and delayActive passes true at the end.
void CastlePanel::ShowBuildButtons(bool idle) {
    const int left = PiecesLeft();
    // Beyond the level's own rule, a castle with every piece built has nothing left to find.
    const bool canBuild = left > 0 && DataParam::currentLevelCastle < static_cast<int>(castle.size());
    ui::Show(btnBuy, idle && canBuild);
    if (Button* buy = btnBuy ? btnBuy->GetComponent<Button>() : nullptr) {
        buy->SetInteractable(Utils::currentCoin >= Price()); // looks pressable only when it would build
    }
    ui::Show(btnClose, idle);
    ui::Show(gComplete, left == 0 && !castle.empty());
    if (Text* hint = txtHint.Get()) {
        hint->gameObject().SetActive(canBuild || !idle);
        // With a price of 300 and 299 coins this is 1, which takes the singular "coin"; zero or
        // less means the piece can be paid for.
        const int shortBy = Price() - Utils::currentCoin;
        if (!idle) {
            hint->text = "The builders are at work!";
        } else if (shortBy > 0) {
            hint->text = "Collect " + std::to_string(shortBy) +
                         (shortBy == 1 ? " more coin" : " more coins") + " for the next piece";
        } else {
            hint->text = "Every piece is a surprise!";
        }
    }
}

void CastlePanel::Play(const SoundClip& clip) {
    if (SoundManager* sound = SoundManager::Instance) {
        sound->PlaySound(clip);
    }
}

void CastlePanel::BtnFindObj() {
    if (Shown(sk) || Shown(effectsmokehouse) || building()) {
        return; // a build is still being shown
    }
    DataController* hub = DataController::instance;
    // Coins are only checked here. UnlockCastle takes them when the roulette stops, and the
    // buttons are hidden until then.
    if (hub == nullptr || Utils::currentCoin < Price()) {
        return;
    }
    std::vector<int> unbuilt;
    for (size_t i = 0; i < hub->saveCastle.size(); ++i) {
        if (!hub->saveCastle[i].unlock) {
            unbuilt.push_back(static_cast<int>(i));
        }
    }
    if (unbuilt.empty()) {
        ShowBuildButtons(true); // nothing left to find
        return;
    }
    // The first build raises the great hall; later ones any piece still missing, each as likely.
    const bool hallFirst = DataParam::currentLevelCastle == 0 &&
                           std::find(unbuilt.begin(), unbuilt.end(), kFirstPiece) != unbuilt.end();
    // The draw picks a position in unbuilt, not a piece number: with 2, 5 and 9 missing, position
    // 1 gives piece 5. A built piece therefore cannot come up again.
    randomCastle = hallFirst
                       ? kFirstPiece
                       : unbuilt[static_cast<size_t>(Random::Range(0, static_cast<int>(unbuilt.size())))];
    // Both are set before AnimPlay, whose ShowPips call reads them to show the pips, all dark.
    countChangeImg = kPictureChanges;
    findout = true;
    AnimPlay();
    if (MenuController* menu = MenuController::instance) {
        menu->SoundClickButton();
    }
    ShowBuildButtons(false);
}

void CastlePanel::ShowRandomPicture() {
    Image* display = displayImg.Get();
    if (display == nullptr || castle.empty()) {
        return;
    }
    // Draws from the whole castle, built pieces included, and may repeat. It is only for show, as
    // randomCastle already holds the result.
    if (Image* piece = castle[static_cast<size_t>(Random::Range(0, static_cast<int>(castle.size())))].Get()) {
        display->sprite = piece->sprite;
    }
}

void CastlePanel::AnimPlay() {
    ShowRandomPicture();
    ui::SetText(txtRoulette, "Finding a piece...");
    if (AnimationPlayer* roulette = AnimPanel.Get()) {
        roulette->gameObject().SetActive(true);
        // The player was disabled by OnEnable or by the last stop, so it has to be enabled again
        // for each build.
        roulette->SetEnabled(true);
        roulette->Play(kRouletteClip);
    }
    ShowPips();
}

void CastlePanel::ShowPips() {
    SceneObject* pips = gPips.Get();
    if (pips == nullptr) {
        return;
    }
    pips->SetActive(findout); // the found piece's button takes their place
    // With 7 of the 10 changes still to come, 3 pips are lit.
    const int lit = kPictureChanges - countChangeImg;
    int i = 0;
    for (Transform* child : pips->transform.children()) {
        if (Image* pip = child->gameObject().GetComponent<Image>()) {
            pip->color = i < lit ? pipLit : pipDark;
        }
        ++i;
    }
}

void CastlePanel::EventChangeImg() {
    // Changes beyond the tenth are ignored, so the count stays at zero or above.
    if (countChangeImg < 1) {
        return;
    }
    --countChangeImg;
    ShowRandomPicture();
    ShowPips();
    Play(acTick);
}

void CastlePanel::EventDisableAnim() {
    // The stop counts only after all the picture changes, and once per build: UnlockCastle clears
    // findout, so a repeated event cannot charge twice.
    if (countChangeImg != 0 || !findout) {
        return;
    }
    // Must run before ShowPips, which hides the pips only once findout is false.
    UnlockCastle();
    ShowPips();
    ui::Show(btnCloseAnimPanel, true);
    ui::Show(effectTake, true);
    if (AnimationPlayer* roulette = AnimPanel.Get()) {
        // Disabling the player is also the sign CloseANimPanel looks for to know that the roulette
        // has stopped.
        roulette->SetEnabled(false);
    }
    if (Image* display = displayImg.Get()) {
        Transform& t = display->transform();
        t.SetPosition({0.0f, t.position().y});
        // The roulette stops on the piece it found.
        if (static_cast<size_t>(randomCastle) < castle.size() && castle[static_cast<size_t>(randomCastle)]) {
            display->sprite = castle[static_cast<size_t>(randomCastle)]->sprite;
        }
    }
    ui::SetText(txtRoulette, "New piece!");
    Play(acFound);
}

void CastlePanel::UnlockCastle() {
    DataController* hub = DataController::instance;
    if (hub == nullptr || randomCastle < 0 || static_cast<size_t>(randomCastle) >= hub->saveCastle.size()) {
        // The build is dropped without a charge. Were findout left set, building() would stay true
        // and the panel could not be closed.
        findout = false;
        return;
    }
    hub->saveCastle[static_cast<size_t>(randomCastle)].unlock = true;
    findout = false;
    // Take the price before raising the level, since Price() reads the level. At level 3 with 1000
    // coins and prices[3] at 400, 600 remain and the level becomes 4.
    Utils::currentCoin -= Price();
    ShowCoins();
    // The level stops at the last index, 26 for a full castle, so it alone cannot tell that the
    // castle is complete; PiecesLeft does that.
    const int last = std::max(0, static_cast<int>(castle.size()) - 1);
    DataParam::currentLevelCastle =
        DataParam::currentLevelCastle < last ? DataParam::currentLevelCastle + 1 : last;
    ui::SetText(priceText, std::to_string(Price()));
    ShowProgress();
    hub->SaveData(); // the piece, its price and the level, in one commit
}

void CastlePanel::CloseANimPanel() {
    AnimationPlayer* roulette = AnimPanel.Get();
    if (roulette == nullptr || roulette->enabled() || !roulette->gameObject().activeInHierarchy()) {
        return; // still spinning, or nothing to close
    }
    ui::Show(btnCloseAnimPanel, false);
    roulette->gameObject().SetActive(false);
    ui::Show(effectTake, false);
    if (static_cast<size_t>(randomCastle) < castle.size()) {
        if (Image* piece = castle[static_cast<size_t>(randomCastle)].Get()) {
            DisplayEffectBua(&piece->gameObject());
        }
    }
    // Started even when there is no image to hammer at, because delayActive is what brings the
    // find and close buttons back.
    StartRoutine(delayActive());
}

// Ends the build after the hammer time. The piece was saved long before, so this only changes what
// is on screen.
Routine CastlePanel::delayActive() {
    co_await WaitSeconds{kBuildSeconds};
    ui::Show(sk, false);
    Image* piece = static_cast<size_t>(randomCastle) < castle.size()
                       ? castle[static_cast<size_t>(randomCastle)].Get()
                       : nullptr;
    if (SceneObject* dust = effectsmokehouse.Get(); dust != nullptr && piece != nullptr) {
        // Move the dust before restarting it, so that it plays at the new piece.
        dust->transform.SetPosition(piece->transform().position());
        Restart(dust);
    }
    ui::Show(effectsmokebua, false);
    if (piece != nullptr) {
        // The object is made active before its own animation is started.
        piece->gameObject().SetActive(true);
        if (AnimationPlayer* pop = piece->gameObject().GetComponent<AnimationPlayer>()) {
            pop->Play(kPieceClip);
        }
    }
    Play(acBuilt);
    ShowBuildButtons(true);
}

void CastlePanel::DisplayEffectBua(SceneObject* target) {
    SkeletonGraphic* hammer = sk.Get();
    if (hammer == nullptr || target == nullptr) {
        return;
    }
    hammer->gameObject().SetActive(true);
    hammer->transform().SetPosition(target->transform.position());
    // The animation loops, so strikes keep coming until delayActive hides the hammer.
    hammer->state().SetAnimation(0, "bua", true);
    Listen();
}

void CastlePanel::Event(TrackEntry& /*track*/, const SkeletonEvent& event) {
    // Other events of the hammer's animation are ignored.
    if (event.name == kStrikeEvent) {
        Restart(effectsmokebua.Get());
        Play(acStrike);
    }
}

void CastlePanel::Restart(SceneObject* effect) {
    if (effect == nullptr) {
        return;
    }
    if (!effect->activeSelf()) {
        effect->SetActive(true); // plays on showing
        return;
    }
    // An effect that is already showing would not replay on SetActive, so its particles are
    // stopped and started by hand. This lets each strike raise fresh smoke.
    if (ParticleEffect* particles = effect->GetComponent<ParticleEffect>()) {
        particles->Stop();
        particles->Play();
    }
}

void CastlePanel::CloseMe() {
    // The dust is tested as well, so the panel stays until the new piece's cloud is gone.
    if (Shown(sk) || Shown(effectsmokehouse) || building()) {
        return;
    }
    ClosePopup();
}

// The key handler is registered again whenever the panel stays open: after closing just the
// roulette's card, or when CloseMe refuses because a build is being shown.
void CastlePanel::OnBack() {
    if (Shown(btnCloseAnimPanel)) {
        CloseANimPanel();
        BackButton::PushPanel(this, [this] { OnBack(); }); // the panel itself is still open
        return;
    }
    CloseMe();
    if (isOpen()) {
        BackButton::PushPanel(this, [this] { OnBack(); }); // it stays: the key still belongs to it
    }
}

void CastlePanel::Listen() {
    SkeletonGraphic* hammer = sk.Get();
    // Calling this repeatedly is harmless: the same state is not given a second listener, and a
    // different one replaces the old.
    if (hammer == nullptr || m_listened == &hammer->state()) {
        return;
    }
    StopListening();
    m_listened = &hammer->state();
    m_listener = m_listened->AddEventListener([this](TrackEntry& t, const SkeletonEvent& e) { Event(t, e); });
}

void CastlePanel::StopListening() {
    // The stored pointer is used only if it is still the hammer's current state; otherwise it is
    // just forgotten, as the old state may no longer exist.
    if (SkeletonGraphic* hammer = sk.Get(); hammer != nullptr && m_listened == &hammer->state()) {
        m_listened->RemoveListener(m_listener);
    }
    m_listened = nullptr;
}

void CastleRoulette::Describe(Fields& f) {
    f("panel", panel);
}

// Only forwards; the panel's own count and findout decide whether an event has any effect.
void CastleRoulette::EventChangeImg() {
    if (CastlePanel* p = panel.Get()) {
        p->EventChangeImg();
    }
}

void CastleRoulette::EventDisableAnim() {
    if (CastlePanel* p = panel.Get()) {
        p->EventDisableAnim();
    }
}

} // namespace kast
