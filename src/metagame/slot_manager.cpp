/*
 * Runs the slot machine from the press to the stored pay-out. StartMachine takes a spin from the
 * shown count and starts StartSpin, which draws the step budgets and launches one SpinRail per
 * reel, half a second apart. Each reel adds the symbol it stops on to a shared counter, and the
 * third reel's end calls whatIsWin, which pays by those counters, clears them and stores the
 * result. While m_spinning is set, StoredValue adds the running spin back, so a store made in
 * between does not charge for it.
 */
#include "metagame/slot_manager.h"

#include "frontend/sound_manager.h"
#include "frontend/ui_refs.h"
#include "game/service_hooks.h"
#include "game/utils.h"
#include "metagame/data_controller.h"
#include "metagame/time_manager.h"
#include "platform/anim/animation_player.h"
#include "platform/core/log.h"
#include "platform/core/random.h"
#include "platform/core/scene_object.h"
#include "platform/core/world.h"
#include "platform/input/back_button.h"
#include "platform/render/particle_effect.h"
#include "platform/store/preferences.h"
#include "platform/ui/button.h"
#include "platform/ui/image.h"
#include "platform/ui/text.h"

#include <algorithm>
#include <cmath>

namespace kast {

namespace {

constexpr float kFirstSpins = 10.0f; // what a player who never played starts with

// Steps a reel may run: drawn from [min, max).
struct Budget {
    int min;
    int max;
};
// The budgets grow from reel to reel: at most 64, 74 and 84 steps. Together with the staggered
// starts this lets the third reel finish last at usual frame rates, which matters because its end
// pays for all three.
constexpr std::array<Budget, 3> kBudgets = {Budget{25, 65}, Budget{65, 75}, Budget{75, 85}};

// Spins print as whole numbers.
std::string Whole(float value) {
    return std::to_string(static_cast<int>(std::lround(value)));
}

} // namespace

// The exact comparison with zero works because heights move in steps of 0.5, which a float holds
// exactly; strips must therefore start on multiples of 0.5. Doubling makes each symbol height a
// whole number for the switch: 13.5 becomes 27, spins, while 14 leaves a remainder of 0.5 and
// shows none.
SlotManager::Symbol SlotManager::SymbolAt(float y) {
    if (std::fmod(y, kSymbolStep) != 0.0f) {
        return Symbol::NONE;
    }
    switch (static_cast<int>(y * 2.0f)) {
    case 30:
        return Symbol::SACK;
    case 27:
        return Symbol::SPINS;
    case 24:
        return Symbol::SHIELD;
    case 21:
        return Symbol::ATTACK;
    case 18:
        return Symbol::COIN;
    case 15:
        return Symbol::STEAL;
    default:
        return Symbol::NONE;
    }
}

void SlotManager::Describe(Fields& f) {
    f("Column", Column);
    f("Column2", Column2);
    f("CashText", CashText);
    f("spinbtnanimator", spinbtnanimator);
    f("SpinBtn", SpinBtn);
    f("Timer", Timer);
    f("SpinsValueText", SpinsValueText);
    f("SpinsBG", SpinsBG);
    f("textAd", textAd);
    f("yourwin", yourwin);
    f("effectWin", effectWin);
    f("winAnim", winAnim);
}

void SlotManager::Awake() {
    if (Instance == nullptr) {
        Instance = this;
    }
    Spins_value = Preferences::GetFloat(timeManager::VALUE_SPIN, kFirstSpins);
    // NaN needs its own test: it compares false with everything, so it would slip past the empty
    // check in StartMachine.
    if (!std::isfinite(Spins_value) || Spins_value < 0.0f) {
        log::Warning("saved spins \"", timeManager::VALUE_SPIN, "\" read ", Spins_value,
                     "; the machine starts with 0");
        Spins_value = 0.0f;
    }
    if (Column.size() != kBudgets.size() || Column2.size() != kBudgets.size()) {
        log::Error("the slot machine has ", Column.size(), " and ", Column2.size(), " strips; it needs ",
                   kBudgets.size(), " of each, and spins nothing");
    }
    BackButton::SetSceneAction(this, [this] { BackToMenu(); });
}

void SlotManager::OnDestroy() {
    // The back action holds a bare pointer to this machine, so it must go before the machine does.
    BackButton::Forget(this);
    // While Instance is set, timeManager reads and adds spins here; once it is cleared,
    // timeManager works on the stored count instead.
    if (Instance == this) {
        Instance = nullptr;
    }
}

void SlotManager::Start() {
    if (SoundManager* sound = SoundManager::Instance) {
        sound->PlayBackgroundMusic(1);
    }
    // Also writes the count back, so a new player's 10 spins, a count cut to 50 or a bad value
    // replaced by 0 is in the store from here on.
    refreshSpins();
    Cash = Utils::currentCoin;
    ShowCash();
}

void SlotManager::Update(float /*dt*/) {
    if (Text* line = Timer.Get()) {
        timeManager* timer = timeManager::Instance;
        if (Spins_value >= timeManager::kMaxSpins) {
            line->text = "Good luck!";
        } else if (timer != nullptr) {
            line->text = "5 spins in: " + timer->mm + ":" + timer->ss;
        }
    }
    // StoredValue keeps the hint hidden during the last spin: the count is 0 but the running spin
    // makes it 1, and the reels may still win more.
    ui::Show(textAd, StoredValue() < 1.0f);
}

void SlotManager::ShowSpins() {
    if (Image* bar = SpinsBG.Get()) {
        // Half the bar at 25 spins: 25 / 100 * 2 = 0.5.
        bar->fillAmount = Spins_value / 100.0f * 2.0f;
    }
    ui::SetText(SpinsValueText, Whole(Spins_value) + "/50");
}

void SlotManager::ShowCash() {
    ui::SetText(CashText, std::to_string(Cash));
}

float SlotManager::StoredValue() const {
    // The cap matters when a refill arrives during a spin: 49 + 5 is cut to 50, and adding the
    // running spin would give 51.
    return std::min(Spins_value + (m_spinning ? 1.0f : 0.0f), timeManager::kMaxSpins);
}

void SlotManager::RefreshSpins(PreferenceBatch& batch) {
    Spins_value = std::min(Spins_value, timeManager::kMaxSpins);
    ShowSpins();
    batch.SetFloat(timeManager::VALUE_SPIN, StoredValue());
}

void SlotManager::refreshSpins() {
    PreferenceBatch batch;
    RefreshSpins(batch);
    Preferences::Store().Commit(batch);
}

void SlotManager::Play(const SoundClip& clip) {
    if (SoundManager* sound = SoundManager::Instance) {
        sound->PlaySound(clip);
    }
}

void SlotManager::StartMachine() {
    // The strip counts are tested here because SpinRail indexes both vectors without a check of
    // its own.
    if (Spins_value <= 0.0f || m_spinning || Column.size() != kBudgets.size() ||
        Column2.size() != kBudgets.size()) {
        return;
    }
    if (AnimationPlayer* anim = spinbtnanimator.Get()) {
        anim->Play("spinAnim");
    }
    if (SoundManager* sound = SoundManager::Instance) {
        sound->PlaySound(sound->spinBtn);
    }
    // Set before the count drops, so the stored value does not move: from 10 spins, 9 are shown
    // and 9 + 1 are stored.
    m_spinning = true;
    StartRoutine(StartSpin());
    if (Button* button = SpinBtn.Get()) {
        button->SetInteractable(false);
    }
    Spins_value -= 1.0f;
    ShowSpins(); // paid for, and stored, when the reels stop
}

Routine SlotManager::StartSpin() {
    SoundManager* sound = SoundManager::Instance;
    const std::array<const SoundClip*, 3> starts = {sound ? &sound->slotstart1 : nullptr,
                                                    sound ? &sound->slotstart2 : nullptr,
                                                    sound ? &sound->slotstart3 : nullptr};
    for (size_t r = 0; r < kBudgets.size(); ++r) {
        m_budgets[r] = Random::Range(kBudgets[r].min, kBudgets[r].max);
    }
    for (int r = 0; r < static_cast<int>(kBudgets.size()); ++r) {
        StartRoutine(SpinRail(r));
        if (starts[static_cast<size_t>(r)] != nullptr) {
            Play(*starts[static_cast<size_t>(r)]);
        }
        co_await WaitSeconds{kReelDelay};
    }
    // The press has already lowered the count, so from a full 50 the timer sees 49 and can start a
    // refill period. A period it started earlier and still counts is left alone.
    if (timeManager* timer = timeManager::Instance) {
        timer->StartMainTimer();
    }
}

int* SlotManager::CounterOf(Symbol symbol) {
    switch (symbol) {
    case Symbol::SACK:
        return &sack;
    case Symbol::SPINS:
        return &spins;
    case Symbol::SHIELD:
        return &shield;
    case Symbol::ATTACK:
        return &attack;
    case Symbol::COIN:
        return &coin;
    case Symbol::STEAL:
        return &steal;
    case Symbol::NONE:
        break;
    }
    return nullptr;
}

// Adds at most one symbol per reel and spin. The window is 7.5 units wide and the strips stand 9
// apart, so both can never be inside it at once; SpinRail relies on this when it tests one strip
// after the other.
bool SlotManager::CountStop(float y) {
    if (y <= kStopLow || y >= kStopHigh) {
        return false; // steal's place lies below the window: it never counts
    }
    int* counter = CounterOf(SymbolAt(y));
    if (counter == nullptr) {
        return false;
    }
    ++*counter;
    return true;
}

Routine SlotManager::SpinRail(int ColumnIndex) {
    const auto r = static_cast<size_t>(ColumnIndex);
    SceneObject* first = Column[r].Get();
    SceneObject* second = Column2[r].Get();
    if (first == nullptr || second == nullptr) {
        co_return;
    }
    Transform& a = first->transform;
    Transform& b = second->transform;
    const int T = m_budgets[r];
    SoundManager* sound = SoundManager::Instance;
    int i = 0;
    while (i < T) {
        a.SetLocalPosition(a.localPosition() - Vec2{0.0f, kRailStep});
        b.SetLocalPosition(b.localPosition() - Vec2{0.0f, kRailStep});
        ++i;
        co_await WaitSeconds{kStepTime};
        // The strip that left the bottom goes round to the top.
        if (a.localPosition().y <= kWrapAt) {
            // Placed relative to the other strip, which keeps the pair 9 apart: at 5.5, with the
            // other at 14.5, this one goes to 23.5.
            a.SetLocalPosition({a.localPosition().x, b.localPosition().y + kStripGap});
        }
        if (b.localPosition().y <= kWrapAt) {
            b.SetLocalPosition({b.localPosition().x, a.localPosition().y + kStripGap});
        }
        // With a budget of 30 the limit is 25.5, so only steps 26 to 30 can stop the reel.
        if (static_cast<float>(i) < kStopShare * static_cast<float>(T)) {
            continue;
        }
        if (CountStop(a.localPosition().y)) {
            if (sound != nullptr) {
                sound->PlaySound(sound->slotStop1);
            }
            // 999 lies above any budget, so the loop ends, and it tells the check after the loop
            // that this reel stopped on a symbol and needs no second pay-out.
            i = 999;
            // CountStop has already added this reel's symbol, so the pay-out includes it.
            if (ColumnIndex == 2) {
                whatIsWin();
            }
        }
        if (CountStop(b.localPosition().y)) {
            if (ColumnIndex == 2) {
                whatIsWin();
            }
            if (sound != nullptr) {
                sound->PlaySound(sound->slotStop2);
            }
            i = 999;
        }
    }
    if (ColumnIndex == 2 && i != 999) {
        whatIsWin(); // ran out between symbols: the spin still ends, and pays what stopped
    }
}

void SlotManager::whatIsWin() {
    SoundManager* sound = SoundManager::Instance;
    int won = 0;
    // Sack, coin and attack each pay by the number of reels that show them.
    for (int n : {sack, coin, attack}) {
        static constexpr std::array<int, 4> kCoins = {0, 50, 300, 1000};
        if (n < 1) {
            continue;
        }
        // The three symbols pay separately and add up: two sacks and one coin give 300 + 50 = 350.
        // Shields are counted but pay nothing.
        won += kCoins[static_cast<size_t>(std::min(n, 3))];
        if (sound != nullptr) {
            sound->PlaySound(n == 1 ? sound->miniwin : n == 2 ? sound->win : sound->bigwin);
        }
    }
    if (spins >= 1) {
        Spins_value += static_cast<float>(std::min(spins, 3));
        if (spins >= 2 && sound != nullptr) {
            sound->PlaySound(sound->spinwin);
        }
    }
    // Must be cleared before RefreshSpins below. A press at 10 leaves 9, two spin symbols make it
    // 11, and 11 is stored; with the flag still set it would be 12.
    m_spinning = false;
    steal = coin = attack = shield = spins = sack = 0;
    ui::SetText(yourwin, "Your win: " + std::to_string(won));
    Cash += won;
    ShowCash();
    if (AnimationPlayer* anim = spinbtnanimator.Get()) {
        anim->Play("unpressed");
    }
    if (Button* button = SpinBtn.Get()) {
        button->SetInteractable(true);
    }
    // Cash was copied in Start and overwrites the shared balance here, so code that changes coins
    // while this scene is open has to change Cash too. SaveData comes later and needs the new
    // total.
    Utils::currentCoin = Cash;
    if (won > 0) {
        if (SceneObject* burst = effectWin.Get()) {
            // Switched off first so that an effect left on by an earlier win starts over.
            burst->SetActive(false);
            burst->SetActive(true);
        }
        if (AnimationPlayer* pop = winAnim.Get()) {
            pop->Play("WinPop");
        }
    }
    // The spin's price, its spins and its coins land together.
    PreferenceBatch batch;
    RefreshSpins(batch);
    if (DataController* hub = DataController::instance) {
        hub->SaveData(batch);
    } else {
        // Without the data controller only the spin count is stored; the coins stay in memory in
        // Utils::currentCoin.
        Preferences::Store().Commit(batch);
    }
}

void SlotManager::ExtraSpins() {
    if (!ServiceHooks::ShowRewardedVideo) {
        return; // no ad service: no video, no spins
    }
    // The answer may come after the scene is gone; the spins are the player's all the same.
    Ref<SlotManager> self(this);
    ServiceHooks::ShowRewardedVideo([self](bool watched) {
        if (!watched) {
            return;
        }
        if (SlotManager* slot = self.Get()) {
            slot->Spins_value += kVideoSpins;
            slot->refreshSpins();
            return;
        }
        // If another machine has opened by now, AddSpins adds to that one; otherwise it raises the
        // stored count. Both ways cap it at 50, so 48 + 5 gives 50.
        PreferenceBatch batch;
        timeManager::AddSpins(kVideoSpins, batch);
        Preferences::Store().Commit(batch);
    });
}

void SlotManager::showad() {
    if (ServiceHooks::ShowInterstitial) {
        ServiceHooks::ShowInterstitial(nullptr);
    }
}

// Serves the menu button and, through the action set in Awake, the back button, so the wait for
// the reels holds for both.
void SlotManager::BackToMenu() {
    if (m_spinning) {
        return; // the reels finish first, and pay
    }
    Preferences::SetInt(Utils::SHOW_SPLASH, 1);
    world().LoadScene(kMenuScene);
}

void SlotManager::SoundClickButton() {
    if (SoundManager* sound = SoundManager::Instance) {
        sound->PlaySound(sound->acClick);
    }
}

void animatorBtn::Start() {
    spinbtnanimator = Ref<AnimationPlayer>(gameObject().GetComponent<AnimationPlayer>());
}

// Only plays the press animation; the spin itself is taken by SlotManager::StartMachine. Does
// nothing if Start found no animation player on this object.
void animatorBtn::pressBtn() {
    if (AnimationPlayer* anim = spinbtnanimator.Get()) {
        anim->Play("spinAnim");
    }
}

} // namespace kast
