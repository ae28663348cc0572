#pragma once

#include "platform/audio/sound_source.h"
#include "platform/core/component.h"
#include "platform/services/ad_network_settings.h"
#include "platform/services/ads_sdk.h"

#include <functional>
#include <optional>
#include <vector>

namespace kast {

class Button;
class Canvas;
class Image;
class Text;
class Widget;

// What the local ad network puts on the screen: the full-screen cards of interstitials and
// rewarded videos, and the banner strip. It lives on one object that survives scene loads, built
// from content/services/ad_overlay.json, drawn over everything by the UI (so a card also keeps
// every press from the game beneath it).
//
// A card is what a phone shows in the ad's own window: while it is up the game's time stands
// still (physics, timed sequences, the level's play) and its sounds pause, as when the game goes
// to the background. The card itself runs on real frame time: an interstitial can be closed after
// `closeDelay` seconds; a rewarded video counts down `rewardSeconds`, pays at the end and can be
// closed at any time, but closing it early asks first and then pays nothing. The back key closes
// what the close button would, and nothing before it shows.
class AdOverlay : public Component {
public:
    static constexpr const char* kPrefab = "services/ad_overlay.json";

    struct Card {
        bool rewarded = false;
        AdCreative creative;
        bool testAd = false;
        float closeDelay = 3.0f;     // interstitial: seconds before the close button shows
        float rewardSeconds = 15.0f; // rewarded: seconds until the reward
    };
    struct Banner {
        AdCreative creative;
        bool testAd = false;
        AdPosition position = AdPosition::Bottom;
    };

    // Builds the overlay in `world`, kept through scene loads; nullptr if its content is broken.
    static AdOverlay* Create(World& world);

    // Puts a card up. `onReward` runs when a rewarded video has played to its end, `onClosed` when
    // the card goes (also when the overlay itself goes while showing one). Both on the main thread.
    void ShowCard(const Card& card, std::function<void()> onReward, std::function<void()> onClosed);
    // Asked every frame what banner to show, if any.
    std::function<std::optional<Banner>()> bannerSource;

    bool cardShowing() const { return m_card.has_value(); }
    bool bannerShowing() const;
    // The card's state, as the player sees it.
    float secondsLeft() const;   // until the reward or the close button; 0 after
    bool closeAvailable() const; // the close button is on the card
    bool confirmShowing() const; // "Close video?" is asked
    bool rewardPaid() const { return m_card && m_card->paid; }
    // The card's buttons (tests press them as a player would).
    Button* closeButton() const { return m_close; }
    Button* resumeButton() const { return m_resume; }
    Button* leaveButton() const { return m_leave; }
    Button* actionButton() const { return m_action; }
    SceneObject* cardObject() const { return m_cardRoot; }
    SceneObject* bannerObject() const { return m_bannerRoot; }

    void Update(float dt) override;
    void LateUpdate(float dt) override;
    void OnDestroy() override;

private:
    struct Showing {
        Card ad;
        float elapsed = 0.0f; // real seconds the card has played (not while "Close video?" is up)
        float shown = 0.0f;   // real seconds since it came up, for its fade-in
        bool paid = false;
        bool confirm = false;
        std::function<void()> onReward;
        std::function<void()> onClosed;
    };

    bool Bind();
    void PressClose();
    void CloseCard();
    void Freeze(bool frozen);
    void ApplyCreative(SceneObject& root, const AdCreative& creative, bool testAd) const;
    void RefreshCard();
    void RefreshBanner();
    void Anchor();
    void ListenForBack();

    std::optional<Showing> m_card;
    float m_savedTimeScale = 1.0f;
    std::vector<Ref<SoundSource>> m_pausedSounds;
    std::optional<Banner> m_banner;

    SceneObject* m_bannerRoot = nullptr; // the strip
    SceneObject* m_cardRoot = nullptr;
    SceneObject* m_topBar = nullptr;
    SceneObject* m_confirm = nullptr;
    SceneObject* m_countdown = nullptr;
    SceneObject* m_closeTimer = nullptr;
    Widget* m_progress = nullptr;
    Text* m_countdownLabel = nullptr;
    Text* m_closeTimerLabel = nullptr;
    Button* m_close = nullptr;
    Button* m_resume = nullptr;
    Button* m_leave = nullptr;
    Button* m_action = nullptr;
    Canvas* m_cardCanvas = nullptr;
    Canvas* m_bannerCanvas = nullptr;
};

} // namespace kast
