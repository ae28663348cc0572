#pragma once

#include "platform/audio/sound_source.h"
#include "platform/core/component.h"
#include "platform/core/fields.h"
#include "platform/core/routine.h"

#include <array>
#include <vector>

namespace kast {

class AnimationPlayer;
class Button;
class Image;
class PreferenceBatch;
class Text;

// The slot machine scene "CoinMaster": three reels spend spins and pay coins and more spins.
//
// A reel is two picture strips, one 9 units above the other, each carrying the six symbols 1.5
// units apart; the symbol on the pay line follows from a strip's height in its reel (15 sack,
// 13.5 spins, 12 shield, 10.5 attack, 9 coin; 7.5, steal, lies outside the stop window and never
// pays). A spin runs each reel a random number of half-unit steps, one a frame, and stops it at
// the first symbol position inside the window in the last 15 % of its steps; the third reel's stop
// pays what the reels show. The three step counts are drawn together as the spin starts, so that
// the outcome is settled by the press alone.
//
// Spins: the machine holds the count while its scene is open and stores every change, the spin
// timer's refills included (they come through timeManager::AddSpins), so a refill shows and stays.
// A spin is paid for when its reels stop, in one commit with what it won: a kill or a return to
// the menu while the reels run leaves the spin unspent and nothing paid.
class SlotManager : public Component {
public:
    enum class Symbol { NONE, STEAL, COIN, ATTACK, SHIELD, SPINS, SACK };

    static constexpr const char* kMenuScene = "MainMenu";
    static constexpr float kStripGap = 9.0f;   // units between a reel's two strips
    static constexpr float kSymbolStep = 1.5f; // units between symbols on a strip
    static constexpr float kRailStep = 0.5f;   // units a reel moves per step
    static constexpr float kWrapAt = 5.5f;     // a strip this low jumps above the other
    static constexpr float kStopLow = 8.0f;    // the stop window, open at both ends
    static constexpr float kStopHigh = 15.5f;
    static constexpr float kStepTime = 0.008f; // seconds per step (at least a frame)
    static constexpr float kReelDelay = 0.5f;  // between the starts of the reels
    static constexpr float kStopShare = 0.85f; // of a reel's steps before it may stop
    static constexpr float kVideoSpins = 5.0f;

    // The symbol a strip at height `y` shows on the pay line; NONE between symbol positions.
    static Symbol SymbolAt(float y);

    static inline SlotManager* Instance = nullptr;

    std::vector<Ref<SceneObject>> Column;  // first strip of reels 0, 1, 2
    std::vector<Ref<SceneObject>> Column2; // second strip of reels 0, 1, 2
    // How many reels stopped on each symbol in the spin under way.
    int steal = 0;
    int coin = 0;
    int attack = 0;
    int shield = 0;
    int spins = 0;
    int sack = 0;
    int Cash = 0;             // the coin balance shown
    float Spins_value = 0.0f; // spins left, whole numbers, at most 50 after each refresh
    Ref<Text> CashText;
    Ref<AnimationPlayer> spinbtnanimator; // "spinAnim" while spinning, "unpressed" when done
    Ref<Button> SpinBtn;
    Ref<Text> Timer;          // the refill line
    Ref<Text> SpinsValueText; // "<spins>/50"
    Ref<Image> SpinsBG;       // the spins bar, filled spins / 50
    Ref<SceneObject> textAd;  // the watch-a-video hint, shown when no spin is left
    Ref<Text> yourwin;        // "Your win: <coins>"
    // What a win looks like: coins thrown up over the machine, the win line popping.
    Ref<SceneObject> effectWin;
    Ref<AnimationPlayer> winAnim;

    // Buttons.
    void StartMachine();
    void ExtraSpins();
    void showad();
    void BackToMenu();
    void SoundClickButton();
    // Caps, shows and stores the spin count.
    void refreshSpins();
    // The same, with the count to store put into `batch` for the caller's commit.
    void RefreshSpins(PreferenceBatch& batch);
    // The count a kill would leave: a spin whose reels still run is not yet paid for.
    float StoredValue() const;
    // Reels are running.
    bool spinning() const { return m_spinning; }
    // The counter of a symbol; nullptr for none.
    int* CounterOf(Symbol symbol);

    Routine StartSpin();
    Routine SpinRail(int ColumnIndex);
    // Pays what the reels show, shows it and stores spins and coins together.
    void whatIsWin();

    void Describe(Fields& f) override;
    template <class M> static void DescribeMethods(M& m) {
        m("StartMachine", &SlotManager::StartMachine);
        m("ExtraSpins", &SlotManager::ExtraSpins);
        m("showad", &SlotManager::showad);
        m("BackToMenu", &SlotManager::BackToMenu);
        m("SoundClickButton", &SlotManager::SoundClickButton);
        m("refreshSpins", &SlotManager::refreshSpins);
    }
    // Registers the machine and reads the stored spins (10 for a player who never played), so
    // that the spin timer finds the count in place from the first frame on.
    void Awake() override;
    // The first frame: the music, the spins, the coins.
    void Start() override;
    // The timer line and the video hint.
    void Update(float dt) override;
    void OnDestroy() override;

private:
    void ShowSpins();
    void ShowCash();
    // Counts a stopped strip's symbol; false when it shows none.
    bool CountStop(float y);
    static void Play(const SoundClip& clip);

    bool m_spinning = false;
    std::array<int, 3> m_budgets{}; // the steps of each reel, drawn when the spin starts
};

// Plays "spinAnim" on the animation player of its own object when pressed.
class animatorBtn : public Component {
public:
    Ref<AnimationPlayer> spinbtnanimator; // taken from its own object on the first frame

    void pressBtn();

    template <class M> static void DescribeMethods(M& m) { m("pressBtn", &animatorBtn::pressBtn); }
    void Start() override;
};

} // namespace kast
