#pragma once

#include "frontend/popup_panel.h"
#include "platform/anim/animation_state.h"
#include "platform/audio/sound_source.h"
#include "platform/core/fields.h"
#include "platform/core/routine.h"

#include <string>
#include <vector>

namespace kast {

class AnimationPlayer;
class Image;
class SkeletonGraphic;
class Text;

// The castle the player builds with coins, one piece at a time: a picture of 27 pieces over the
// faint plan of those still to build. A build costs the price of the current castle level, picks
// a piece not yet built (the great hall, piece 10, first), shows a short picture roulette, then
// the builder's hammer at the spot and the new piece appearing in a cloud of dust.
//
// The build is settled when the roulette stops: the piece is saved as built, its price taken and
// the level raised, in one commit; everything after is presentation, so a kill during the roulette
// costs nothing and a kill after it loses nothing. The panel stays open until the new piece shows.
// Once every piece stands, the find button gives way to the finished castle.
class CastlePanel : public PopupPanel {
public:
    static constexpr int kPieces = 27;
    static constexpr int kFirstPiece = 10; // the first build always raises this one
    static constexpr int kPictureChanges = 10;
    static constexpr float kBuildSeconds = 3.0f; // hammer time between the roulette and the piece
    static constexpr const char* kStrikeEvent = "Bua dap";
    static constexpr const char* kRouletteClip = "CastleRoulette";
    static constexpr const char* kPieceClip = "PiecePop";

    std::string priceCatalogue = "catalogues/castle.json"; // configured: { "prices": [...] }
    std::vector<int> prices;        // coins for the next piece, by castle level (from the catalogue)
    std::vector<Ref<Image>> castle; // the piece images, by piece index; BG's children when left out
    Ref<SceneObject> BG;            // the picture holding the piece images
    Ref<SceneObject> btnCloseAnimPanel;
    Ref<SceneObject> effectTake;
    Ref<SceneObject> btnBuy;
    Ref<SceneObject> effectsmokehouse; // hides itself when its dust has settled
    Ref<SceneObject> effectsmokebua;
    Ref<SceneObject> btnClose;
    Ref<SkeletonGraphic> sk; // the hammer
    Ref<Text> priceText;
    Ref<Text> coinText;
    Ref<Image> displayImg;          // the roulette's picture
    Ref<AnimationPlayer> AnimPanel; // the roulette panel and its animation
    int countChangeImg = 0;
    int randomCastle = 0;
    bool findout = false;
    // Beyond the build itself: the roulette's title, how far the castle has come, what the coins
    // are short of, and the finished castle's banner.
    Ref<Text> txtRoulette;
    Ref<Text> txtProgress;
    Ref<Image> imgProgress;
    Ref<Text> txtHint;
    Ref<SceneObject> gComplete;
    // The roulette's pips, one image a picture change: they light one by one while it runs, so
    // the player sees the stop coming.
    Ref<SceneObject> gPips;
    Color pipLit{1.0f, 0.84f, 0.4f, 1.0f};
    Color pipDark{0.24f, 0.17f, 0.12f, 1.0f};
    // Clips by name; empty ones take "castleTick", "castleFound", "castleStrike", "castleBuilt".
    SoundClip acTick;   // a roulette picture change
    SoundClip acFound;  // the roulette stops on the piece
    SoundClip acStrike; // the hammer lands
    SoundClip acBuilt;  // the piece appears

    // Shows the built pieces, the price and the progress; runs each time the panel opens.
    void DisplayBegin();
    // The find button: starts a build.
    void BtnFindObj();
    void AnimPlay();
    // Roulette events.
    void EventChangeImg();
    void EventDisableAnim();
    // Completes the build: the piece, the coins and the level, saved together.
    void UnlockCastle();
    // The roulette's close button.
    void CloseANimPanel();
    Routine delayActive();
    // Shows the hammer at the target's position.
    void DisplayEffectBua(SceneObject* target);
    // The hammer's animation events.
    void Event(TrackEntry& track, const SkeletonEvent& event);
    // The panel's close button.
    void CloseMe();

    // The pieces not yet built.
    int PiecesLeft() const;
    // The price of the next piece (the castle level clamped to the price list).
    int Price() const;
    // A build is under way: from the find button to the new piece showing.
    bool building() const;

    void Describe(Fields& f) override;
    template <class M> static void DescribeMethods(M& m) {
        m("BtnFindObj", &CastlePanel::BtnFindObj);
        m("CloseANimPanel", &CastlePanel::CloseANimPanel);
        m("CloseMe", &CastlePanel::CloseMe);
        m("EventChangeImg", &CastlePanel::EventChangeImg);
        m("EventDisableAnim", &CastlePanel::EventDisableAnim);
    }
    // Reads the prices and collects the piece images.
    void Awake() override;
    // The coins, the pieces and the buttons as they stand; listens to the hammer.
    void OnEnable() override;
    void OnDisable() override;

protected:
    // The back key closes the roulette's card once it has stopped, else the panel (when it may).
    void OnBack() override;

private:
    void LoadPrices();
    void ShowCoins();
    void ShowProgress();
    // The find button shows while a piece is left, the price and hint with it; the banner when none.
    void ShowBuildButtons(bool idle);
    void ShowRandomPicture();
    void ShowPips();
    void Listen();
    void StopListening();
    static void Restart(SceneObject* effect);
    static void Play(const SoundClip& clip);

    AnimationState* m_listened = nullptr;
    AnimationState::ListenerId m_listener = 0;
};

// Passes the roulette animation's events, raised on the roulette's own object, to its panel.
class CastleRoulette : public Component {
public:
    Ref<CastlePanel> panel;

    void EventChangeImg();
    void EventDisableAnim();

    void Describe(Fields& f) override;
    template <class M> static void DescribeMethods(M& m) {
        m("EventChangeImg", &CastleRoulette::EventChangeImg);
        m("EventDisableAnim", &CastleRoulette::EventDisableAnim);
    }
};

} // namespace kast
