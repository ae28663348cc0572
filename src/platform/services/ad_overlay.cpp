/*
 * Runs the on-screen side of the local ads: one full-screen card at a time, and a banner strip
 * that follows what `bannerSource` answers in each Update. Create builds the object tree and Bind
 * looks up its parts, so later code can rely on the required ones. ShowCard stores the card and
 * its callbacks in `m_card` and stops game time; Update then plays it on real time, pays the
 * reward and redraws it; CloseCard lifts the freeze and reports back. A set `m_card` is what marks
 * a card as up, so the close and back paths test it first.
 */
#include "platform/services/ad_overlay.h"

#include "platform/content/content.h"
#include "platform/core/log.h"
#include "platform/core/scene_object.h"
#include "platform/core/time.h"
#include "platform/core/world.h"
#include "platform/input/back_button.h"
#include "platform/input/input.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas.h"
#include "platform/ui/image.h"
#include "platform/ui/text.h"
#include "platform/ui/widget.h"

#include <algorithm>
#include <cmath>

namespace kast {

namespace {
constexpr float kFadeInSeconds = 0.2f;

// A null root gives null back, so Bind can chain lookups through parts that may be absent and test
// the results once at the end.
SceneObject* Child(const SceneObject* root, const char* path) {
    if (root == nullptr) {
        return nullptr;
    }
    Transform* t = root->transform.Find(path);
    return t != nullptr ? &t->gameObject() : nullptr;
}

template <class T> T* Part(const SceneObject* root, const char* path) {
    SceneObject* o = Child(root, path);
    return o != nullptr ? o->GetComponent<T>() : nullptr;
}

// The result of FromHex decides, not `c`: a string that does not parse gives the fallback whatever
// was written to `c` meanwhile.
Color ColorOr(const std::string& hex, Color fallback) {
    Color c = fallback;
    return Color::FromHex(hex.c_str(), c) ? c : fallback;
}

void SetText(const SceneObject* root, const char* path, const std::string& text) {
    if (Text* t = Part<Text>(root, path)) {
        t->text = text;
    }
}

// Does nothing when the object is already in the wanted state, which lets RefreshCard call it
// every frame without switching objects needlessly.
void SetActive(SceneObject* o, bool active) {
    if (o != nullptr && o->activeSelf() != active) {
        o->SetActive(active);
    }
}
} // namespace

AdOverlay* AdOverlay::Create(World& world) {
    ContentErrors errors;
    SceneObject* root = Content::Instantiate(world, kPrefab, {}, nullptr, &errors);
    if (root == nullptr) {
        for (const ContentError& e : errors) {
            log::Error("ad overlay: ", e.ToString());
        }
        return nullptr;
    }
    world.DontDestroyOnLoad(*root);
    auto* overlay = root->AddComponent<AdOverlay>();
    // Bind runs before anyone gets the pointer, so a caller holds either a fully bound overlay or
    // nullptr.
    if (!overlay->Bind()) {
        log::Error(kPrefab, ": the overlay lacks its cards or banner; ads cannot be shown");
        world.Destroy(*root); // at the end of the frame: this may run inside a button's click
        return nullptr;
    }
    return overlay;
}

bool AdOverlay::Bind() {
    SceneObject* root = &gameObject();
    m_bannerRoot = Child(root, "BannerCanvas/Strip");
    m_cardRoot = Child(root, "CardCanvas/Card");
    m_topBar = Child(m_cardRoot, "TopBar");
    m_confirm = Child(m_cardRoot, "Confirm");
    m_countdown = Child(m_topBar, "Countdown");
    m_closeTimer = Child(m_topBar, "CloseTimer");
    m_progress = Part<Widget>(m_topBar, "Progress");
    m_countdownLabel = Part<Text>(m_countdown, "Label");
    m_closeTimerLabel = Part<Text>(m_closeTimer, "Label");
    m_close = Part<Button>(m_topBar, "Close");
    m_resume = Part<Button>(m_confirm, "Box/Resume");
    m_leave = Part<Button>(m_confirm, "Box/Leave");
    m_action = Part<Button>(m_cardRoot, "Action");
    m_cardCanvas = Part<Canvas>(root, "CardCanvas");
    m_bannerCanvas = Part<Canvas>(root, "BannerCanvas");
    // `m_action` is left out of this test on purpose: it is the one button the overlay can do
    // without, and its listener below is added only if it exists.
    if (m_bannerRoot == nullptr || m_cardRoot == nullptr || m_topBar == nullptr || m_confirm == nullptr ||
        m_countdown == nullptr || m_closeTimer == nullptr || m_progress == nullptr ||
        m_countdownLabel == nullptr || m_closeTimerLabel == nullptr || m_close == nullptr ||
        m_resume == nullptr || m_leave == nullptr || m_cardCanvas == nullptr || m_bannerCanvas == nullptr) {
        return false;
    }
    // The listeners hold a bare `this`; the buttons hang below the object that carries this
    // component.
    m_close->AddListener([this] { PressClose(); });
    m_resume->AddListener([this] {
        if (m_card) {
            m_card->confirm = false;
        }
    });
    // Goes straight to CloseCard: PressClose would see an unpaid reward and ask the same question
    // again.
    m_leave->AddListener([this] { CloseCard(); });
    if (m_action != nullptr) {
        // A real ad would leave for the store here; the stand-in only notes the click.
        m_action->AddListener([] { log::Info("ad: the player opened the advertised game"); });
    }
    // Both start hidden whatever state the content file gives them; ShowCard and RefreshBanner
    // bring them up.
    SetActive(m_cardRoot, false);
    SetActive(m_bannerRoot, false);
    return true;
}

// Only one card can be up. A second call leaves the first untouched, and neither callback of the
// refused card ever runs, so callers should look at cardShowing() first.
void AdOverlay::ShowCard(const Card& card, std::function<void()> onReward, std::function<void()> onClosed) {
    if (m_card) {
        log::Warning("ad: a card is already up; the new one is not shown");
        return;
    }
    // Filled by position, so the values must keep the order of the fields in Showing: elapsed,
    // shown, paid, confirm, then the two callbacks.
    m_card = Showing{card, 0.0f, 0.0f, false, false, std::move(onReward), std::move(onClosed)};
    ApplyCreative(*m_cardRoot, card.creative, card.testAd);
    SetActive(m_cardRoot, true);
    SetActive(m_confirm, false);
    // This stops the clock only; the sounds are paused by the next Update, which looks for playing
    // sources on each frame the card is up.
    Freeze(true);
    ListenForBack();
    RefreshCard();
    Anchor();
}

void AdOverlay::ListenForBack() {
    BackButton::PushPanel(this, [this] {
        if (!m_card) {
            return;
        }
        if (m_card->confirm) {
            m_card->confirm = false; // back on the question resumes the video
        } else if (closeAvailable()) {
            PressClose();
        }
        // PressClose may have closed the card just now, so `m_card` is tested again before the
        // handler is registered anew.
        if (m_card) {
            ListenForBack(); // still up: the key stays with the card
        }
    });
}

// With a `closeDelay` of 3 and 1.2 s played, 1.8 is left; at 3.4 s played the difference is
// negative and is held at 0.
float AdOverlay::secondsLeft() const {
    if (!m_card) {
        return 0.0f;
    }
    float total = m_card->ad.rewarded ? m_card->ad.rewardSeconds : m_card->ad.closeDelay;
    return std::max(0.0f, total - m_card->elapsed);
}

// A rewarded video can be closed from its first frame, an interstitial only when its delay has run
// out.
bool AdOverlay::closeAvailable() const {
    return m_card && (m_card->ad.rewarded || secondsLeft() <= 0.0f);
}

bool AdOverlay::confirmShowing() const {
    return m_card && m_card->confirm;
}

bool AdOverlay::bannerShowing() const {
    return m_bannerRoot != nullptr && m_bannerRoot->activeSelf();
}

// The close button and the back key both end here. Once the reward is paid a rewarded card closes
// without the question, as an interstitial does.
void AdOverlay::PressClose() {
    if (!m_card || !closeAvailable()) {
        return;
    }
    if (m_card->ad.rewarded && !m_card->paid) {
        m_card->confirm = true; // leaving early costs the reward: ask first
        RefreshCard();
        return;
    }
    CloseCard();
}

void AdOverlay::CloseCard() {
    if (!m_card) {
        return;
    }
    // The callback is moved out and the card cleared before anything else, so a nested call finds
    // no card and returns. It runs last, with time restored: it may then put up a new card, and
    // that card saves the game's time scale rather than the frozen 0.
    std::function<void()> onClosed = std::move(m_card->onClosed);
    m_card.reset();
    SetActive(m_cardRoot, false);
    BackButton::PopPanel(this);
    Freeze(false);
    if (onClosed) {
        onClosed();
    }
}

// There is one saved time scale, so freezing and unfreezing must strictly alternate; ShowCard's
// refusal of a second card ensures that. A game running at 0.5 goes to 0 and comes back at 0.5.
void AdOverlay::Freeze(bool frozen) {
    if (frozen) {
        m_savedTimeScale = Time::timeScale;
        Time::timeScale = 0.0f;
        return;
    }
    Time::timeScale = m_savedTimeScale;
    for (const Ref<SoundSource>& s : m_pausedSounds) {
        // A source may have been destroyed while the card was up, for instance by a scene change,
        // and is then skipped.
        if (SoundSource* source = s.Get()) {
            source->UnPause();
        }
    }
    m_pausedSounds.clear();
}

void AdOverlay::Update(float /*dt*/) {
    if (m_card) {
        // The card plays on real time: the game's own clock stands still beneath it.
        const float dt = Time::unscaledDeltaTime;
        m_card->shown += dt;
        // While the question is up the countdown rests but `shown` runs on, so the reward cannot
        // fall due behind the question.
        if (!m_card->confirm) {
            m_card->elapsed += dt;
        }
        if (m_card->ad.rewarded && !m_card->paid && secondsLeft() <= 0.0f) {
            // Set before the callback runs, so the reward is paid once even though the time left
            // stays at 0 on the following frames.
            m_card->paid = true;
            if (m_card->onReward) {
                m_card->onReward();
            }
        }
        // Sounds that started beneath the card (a scene loaded under it) pause too.
        for (SoundSource* s : world().FindObjectsOfType<SoundSource>()) {
            // Only sources found playing are recorded, so closing the card does not start sounds
            // the game had stopped itself.
            if (s->isPlaying()) {
                s->Pause();
                m_pausedSounds.emplace_back(s);
            }
        }
        if (m_card) {
            RefreshCard();
        }
    }
    std::optional<Banner> wanted = bannerSource ? bannerSource() : std::nullopt;
    // The first test settles the cases where just one side has a banner, so `m_banner` can be read
    // safely in the second. Creatives count as equal when their titles match, so two that differ
    // only in colour or icon do not cause a redraw.
    bool changed = wanted.has_value() != m_banner.has_value() ||
                   (wanted && (wanted->creative.title != m_banner->creative.title ||
                               wanted->testAd != m_banner->testAd || wanted->position != m_banner->position));
    if (changed) {
        m_banner = wanted;
        RefreshBanner();
    }
}

// Repeated every frame, so a resized or rotated screen is followed without any event for it.
void AdOverlay::LateUpdate(float /*dt*/) {
    Anchor();
}

void AdOverlay::RefreshCard() {
    if (!m_card) {
        return;
    }
    const Showing& c = *m_card;
    const bool rewarded = c.ad.rewarded;
    if (auto* w = m_cardRoot->GetComponent<Widget>()) {
        // Fades in by real time: 0.05 s after coming up the alpha is 0.05 / 0.2 = 0.25, and from
        // 0.2 s on it stays at 1.
        w->alpha = std::clamp(c.shown / kFadeInSeconds, 0.0f, 1.0f);
    }
    SetActive(m_confirm, c.confirm);
    SetActive(m_countdown, rewarded);
    SetActive(&m_progress->gameObject(), rewarded);
    // The timer and the close button take turns in the same bar: exactly one of them is active at
    // any time.
    SetActive(m_closeTimer, !closeAvailable());
    SetActive(&m_close->gameObject(), closeAvailable());
    const int left = static_cast<int>(std::ceil(secondsLeft() - 1e-3f)); // 2.00001 s shows as 2
    // The timer stays up while any time is left, and the rounding above can already give 0 in the
    // last millisecond, so it shows at least 1.
    m_closeTimerLabel->text = std::to_string(std::max(left, 1));
    if (rewarded) {
        m_countdownLabel->text = c.paid ? "✓ Reward granted" : "Reward in " + std::to_string(left) + " s";
        if (auto* bar = m_progress->gameObject().GetComponent<Image>()) {
            // After 6 of 15 seconds the bar is at 0.4. The lower bound on the divisor keeps a
            // `rewardSeconds` of 0 from dividing by zero.
            bar->fillAmount = c.paid ? 1.0f : c.elapsed / std::max(c.ad.rewardSeconds, 0.001f);
        }
    }
}

void AdOverlay::RefreshBanner() {
    SetActive(m_bannerRoot, m_banner.has_value());
    if (m_banner) {
        ApplyCreative(*m_bannerRoot, m_banner->creative, m_banner->testAd);
        Anchor();
    }
}

void AdOverlay::ApplyCreative(SceneObject& root, const AdCreative& ad, bool testAd) const {
    // The address of `root` picks the layout: the banner keeps its parts below "Creative/", so
    // "Title" is looked up as "Creative/Title" there and as plain "Title" on the card.
    const bool banner = &root == m_bannerRoot;
    const char* base = banner ? "Creative/" : "";
    auto path = [base](const char* p) { return std::string(base) + p; };
    SetText(&root, path("Title").c_str(), ad.title);
    SetText(&root, path("Tagline").c_str(), ad.tagline);
    SetText(&root, path("Action/Label").c_str(), banner ? "OPEN" : ad.action);
    SetActive(Child(&root, banner ? "Creative/TestLabel" : "TopBar/TestLabel"), testAd);
    // The fallbacks equal the defaults in AdCreative, so an unreadable colour looks like one that
    // was never set.
    const Color accent = ColorOr(ad.accentColor, Color::Hex(0xFFC93C));
    const Color top = ColorOr(ad.topColor, Color::Hex(0x3A6FD8));
    if (banner) {
        if (auto* icon = Part<Image>(&root, "Creative/Icon")) {
            icon->color = top;
        }
        if (auto* art = Part<Image>(&root, "Creative/Icon/Art")) {
            art->sprite = ad.icon;
        }
        return;
    }
    if (auto* backdrop = root.GetComponent<Image>()) {
        backdrop->color = top;
        backdrop->gradientColor = ColorOr(ad.bottomColor, Color::Hex(0x1A2A6C));
    }
    if (auto* tile = Part<Image>(&root, "Art/Tile")) {
        tile->color = accent;
    }
    if (auto* icon = Part<Image>(&root, "Art/Tile/Icon")) {
        icon->sprite = ad.icon;
    }
    if (auto* action = Part<Image>(&root, "Action")) {
        action->color = accent;
    }
    if (auto* bar = m_progress->gameObject().GetComponent<Image>()) {
        bar->color = accent;
    }
}

// Keeps the top bar at the top of the screen and the banner at its bottom, whatever its shape:
// the canvas keeps its 720x1280 proportions and may leave bands above and below.
void AdOverlay::Anchor() {
    const auto w = static_cast<float>(Screen::width);
    const auto h = static_cast<float>(Screen::height);
    // A window without an area gives no usable scale; the last layout stays until it has a size
    // again.
    if (w <= 0.0f || h <= 0.0f) {
        return;
    }
    const Vec2 bottomLeft = m_cardCanvas->ScreenToCanvas({0.0f, 0.0f}, w, h);
    const Vec2 topRight = m_cardCanvas->ScreenToCanvas({w, h}, w, h);
    const float width = topRight.x - bottomLeft.x;
    m_topBar->transform.SetLocalPosition({0.0f, topRight.y});
    m_progress->size.x = width;
    // The backdrop covers the screen exactly, so its shading runs from the top edge to the bottom.
    if (auto* backdrop = m_cardRoot->GetComponent<Widget>()) {
        backdrop->size = {width, topRight.y - bottomLeft.y};
    }
    if (auto* shade = m_confirm->GetComponent<Widget>()) {
        shade->size = {width, topRight.y - bottomLeft.y};
    }
    if (m_banner) {
        // The strip's inner edge and creative sit on its screen side of the edge it hangs from.
        const bool top = m_banner->position == AdPosition::Top;
        // For a strip 100 high at the top, the edge goes to -100 and the creative to -50, both
        // below the anchor; at the bottom they go to 100 and 50.
        const float inward = top ? -1.0f : 1.0f;
        m_bannerRoot->transform.SetLocalPosition({0.0f, top ? topRight.y : bottomLeft.y});
        if (auto* strip = m_bannerRoot->GetComponent<Widget>()) {
            strip->size.x = width;
            strip->pivot = {0.5f, top ? 1.0f : 0.0f};
            if (SceneObject* edge = Child(m_bannerRoot, "Edge")) {
                edge->transform.SetLocalPosition({0.0f, inward * strip->size.y});
            }
            if (SceneObject* creative = Child(m_bannerRoot, "Creative")) {
                creative->transform.SetLocalPosition({0.0f, inward * strip->size.y * 0.5f});
            }
        }
    }
}

void AdOverlay::OnDestroy() {
    // The back handler captures `this`, so it must be gone before the component is. CloseCard then
    // also gives the game its time scale and sounds back.
    BackButton::Forget(this);
    if (m_card) {
        CloseCard(); // whoever waits for the card hears that it went
    }
}

} // namespace kast
