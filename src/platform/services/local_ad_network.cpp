/*
 * Plays the part of an ad network inside the process: loads are answered on a worker thread by
 * random draws, and an AdOverlay puts the ads on the screen. Handles given to the game share one
 * Core and own a Slot each, whose state goes from Idle through Loading to Loaded and, for
 * full-screen ads, Showing and back to Idle. The main thread and the worker both change that
 * state, so it is guarded by the core's mutex. Handlers are copied out under the mutex and called
 * without it, so they may call back into their handle.
 */
#include "platform/services/local_ad_network.h"

#include "platform/core/log.h"
#include "platform/core/world.h"
#include "platform/services/ad_overlay.h"
#include "platform/services/timed_worker.h"

#include <algorithm>
#include <mutex>
#include <random>
#include <utility>
#include <vector>

namespace kast {

// One handle's ad: what it is for, how far its load has come and whom it tells.
struct LocalAdNetwork::Slot {
    enum class Format { Banner, Interstitial, Rewarded };
    // A load starts only from Idle, and a failed one returns there. A banner stays Loaded while it
    // is drawn; Showing is for full-screen ads.
    enum class State { Idle, Loading, Loaded, Showing };

    Format format = Format::Interstitial;
    std::string unitId;
    // Guarded by the core's mutex.
    State state = State::Idle;
    AdEvents events;
    // Index into settings.creatives, chosen when a load is filled.
    size_t creative = 0;
    bool testAd = false;
    bool visible = true; // banners: shown unless hidden, as a banner view is
    // Queued jobs can keep the slot alive after its handle has gone, so the end of the handle is
    // recorded here.
    bool destroyed = false;
    AdPosition position = AdPosition::Bottom;
};

// Shared by the network and its handles, so handles may outlive the network. Callbacks given to
// the overlay hold it weakly and do nothing once it is gone.
struct LocalAdNetwork::Core : std::enable_shared_from_this<Core> {
    // A non-zero seed makes the sequence of draws repeatable; 0 takes a random one. `settings`
    // must stay declared before `rng`, whose initialiser reads it.
    explicit Core(AdNetworkSettings s)
        : settings(std::move(s)),
          rng(settings.seed != 0 ? static_cast<unsigned>(settings.seed) : std::random_device{}()) {}

    AdNetworkSettings settings;
    mutable std::mutex mutex;
    std::mt19937 rng;         // worker thread, under the mutex
    bool initialized = false; // under the mutex
    Counts counts;            // under the mutex
    // Main thread only.
    Ref<AdOverlay> overlay;
    std::shared_ptr<Slot> showing;
    std::vector<std::weak_ptr<Slot>> banners; // oldest first
    // Last, so that it stops first, while everything its jobs use still exists.
    TimedWorker worker;

    // Raises one of the slot's events on the network's thread.
    void Raise(const std::shared_ptr<Slot>& slot, std::function<void(const AdEvents&)> call) {
        // The job holds the slot, so the event can be raised after the handle has gone. Handlers
        // are read when the job runs, so a Subscribe made in the meantime takes effect.
        worker.Post([this, slot, call = std::move(call)] {
            AdEvents events;
            {
                std::lock_guard lock(mutex);
                events = slot->events;
            }
            call(events);
        });
    }

    const std::string& UnitFor(Slot::Format format) const {
        switch (format) {
        case Slot::Format::Banner:
            return settings.bannerId;
        case Slot::Format::Rewarded:
            return settings.rewardedId;
        case Slot::Format::Interstitial:
            break;
        }
        return settings.interstitialId;
    }

    void Load(const std::shared_ptr<Slot>& slot, const AdRequest& request) {
        {
            std::lock_guard lock(mutex);
            if (slot->destroyed || slot->state != Slot::State::Idle) {
                return; // already on its way, loaded or on the screen
            }
            // Set before the job is posted, so a second Load during the latency returns without
            // starting another request.
            slot->state = Slot::State::Loading;
            slot->testAd = std::find(request.testDevices.begin(), request.testDevices.end(),
                                     settings.deviceId) != request.testDevices.end();
            ++counts.loads;
        }
        if (slot->format == Slot::Format::Banner) {
            // Done here because FinishLoad runs on the worker, while the overlay belongs to the
            // main thread.
            EnsureOverlay(); // a banner shows as soon as it loads unless it is hidden
        }
        worker.Post([this, slot] { FinishLoad(slot); }, std::chrono::milliseconds(settings.latencyMs));
    }

    // Worker thread: the answer to a load.
    void FinishLoad(const std::shared_ptr<Slot>& slot) {
        std::string failure;
        AdEvents events;
        {
            std::lock_guard lock(mutex);
            // The handle went while the load was under way: the answer is counted as dropped and
            // no event is raised.
            if (slot->destroyed) {
                slot->state = Slot::State::Idle;
                ++counts.dropped;
                return;
            }
            std::uniform_real_distribution<float> draw(0.0f, 1.0f);
            if (!initialized) {
                failure = "the ad network is not initialised";
            } else if (slot->unitId != UnitFor(slot->format)) {
                failure = "no ad unit '" + slot->unitId + "' in this app";
            } else if (draw(rng) < settings.failureRate) {
                failure = "network error";
            } else if (draw(rng) >= settings.fillRate) {
                failure = "no fill";
            }
            if (failure.empty()) {
                slot->state = Slot::State::Loaded;
                // The bounds are inclusive. The network's constructor keeps the list from being
                // empty, without which size() - 1 would wrap round.
                slot->creative = std::uniform_int_distribution<size_t>(0, settings.creatives.size() - 1)(rng);
                ++counts.filled;
            } else {
                slot->state = Slot::State::Idle;
                ++counts.failed;
            }
            events = slot->events;
        }
        // Called after the lock is released: a handler that asks IsLoaded or loads again takes the
        // same mutex, which is not recursive.
        if (failure.empty() && events.loaded) {
            events.loaded();
        } else if (!failure.empty() && events.failedToLoad) {
            events.failedToLoad(failure);
        }
    }

    // Main thread.
    AdOverlay* EnsureOverlay() {
        if (AdOverlay* o = overlay.Get()) {
            return o;
        }
        World* world = World::Current();
        // Without a current world there is no overlay; nullptr is returned and the next call tries
        // again.
        AdOverlay* o = world != nullptr ? AdOverlay::Create(*world) : nullptr;
        if (o != nullptr) {
            std::weak_ptr<Core> weak = weak_from_this();
            o->bannerSource = [weak]() -> std::optional<AdOverlay::Banner> {
                auto core = weak.lock();
                return core ? core->BannerOnScreen() : std::nullopt;
            };
        }
        overlay = o;
        return o;
    }

    // Main thread: the newest banner that is loaded and not hidden.
    std::optional<AdOverlay::Banner> BannerOnScreen() {
        std::erase_if(banners, [](const std::weak_ptr<Slot>& b) { return b.expired(); });
        std::lock_guard lock(mutex);
        // Walks from the newest back and passes over any that cannot be shown. With A, B and C
        // created in that order, C hidden and B still loading, A is drawn.
        for (auto it = banners.rbegin(); it != banners.rend(); ++it) {
            auto slot = it->lock();
            if (slot && !slot->destroyed && slot->visible && slot->state == Slot::State::Loaded) {
                return AdOverlay::Banner{settings.creatives[slot->creative], slot->testAd, slot->position};
            }
        }
        return std::nullopt;
    }

    // Main thread.
    void Show(const std::shared_ptr<Slot>& slot) {
        std::string refused;
        AdOverlay::Card card;
        {
            std::lock_guard lock(mutex);
            if (slot->destroyed || slot->state != Slot::State::Loaded) {
                refused = "the ad is not loaded";
            } else if (showing) {
                refused = "another ad is on the screen";
            } else {
                slot->state = Slot::State::Showing;
                ++counts.shown;
                card = {slot->format == Slot::Format::Rewarded, settings.creatives[slot->creative],
                        slot->testAd, settings.closeDelay, settings.rewardSeconds};
            }
        }
        AdOverlay* screen = refused.empty() ? EnsureOverlay() : nullptr;
        if (refused.empty() && screen == nullptr) {
            std::lock_guard lock(mutex);
            // The ad was not used up, so it goes back to Loaded and can be shown later without
            // another load.
            slot->state = Slot::State::Loaded;
            refused = "there is no screen to show it on";
        }
        if (!refused.empty()) {
            // A refusal reaches the game as an event, not as a result of Show. The text is
            // captured by value because the job runs after this call has returned.
            Raise(slot, [refused](const AdEvents& e) {
                if (e.failedToShow) {
                    e.failedToShow(refused);
                }
            });
            return;
        }
        showing = slot;
        // Posted before the card is put up, so that `opening` is queued ahead of the reward and
        // closing events.
        Raise(slot, [](const AdEvents& e) {
            if (e.opening) {
                e.opening();
            }
        });
        // The card's callbacks hold the slot strongly, so an ad whose handle has gone can still
        // report, but the core weakly, so a card does not keep the network's state alive.
        std::weak_ptr<Core> weak = weak_from_this();
        screen->ShowCard(
            card,
            [weak, slot] {
                if (auto core = weak.lock()) {
                    core->Raise(slot, [](const AdEvents& e) {
                        if (e.earnedReward) {
                            e.earnedReward();
                        }
                    });
                }
            },
            [weak, slot] {
                if (auto core = weak.lock()) {
                    core->CardClosed(slot);
                }
            });
    }

    // Main thread.
    void CardClosed(const std::shared_ptr<Slot>& slot) {
        {
            std::lock_guard lock(mutex);
            slot->state = Slot::State::Idle; // shown once: it must load again
        }
        if (showing == slot) {
            showing = nullptr;
        }
        // Raised last, so a handler that loads the next ad at once finds the slot Idle; Load would
        // otherwise return without doing anything.
        Raise(slot, [](const AdEvents& e) {
            if (e.closed) {
                e.closed();
            }
        });
    }
};

namespace {
using Core = LocalAdNetwork::Core;
using Slot = LocalAdNetwork::Slot;

// What every handle does alike.
template <class Base> class LocalHandle : public Base {
public:
    LocalHandle(std::shared_ptr<Core> core, std::shared_ptr<Slot> slot)
        : m_core(std::move(core)), m_slot(std::move(slot)) {}

    void Subscribe(AdEvents events) override {
        std::lock_guard lock(m_core->mutex);
        // Replaces the whole set of handlers; earlier ones are not kept beside the new ones.
        m_slot->events = std::move(events);
    }
    void LoadAd(const AdRequest& request) override { m_core->Load(m_slot, request); }
    bool IsLoaded() const override {
        std::lock_guard lock(m_core->mutex);
        return !m_slot->destroyed && m_slot->state == Slot::State::Loaded;
    }

protected:
    std::shared_ptr<Core> m_core;
    std::shared_ptr<Slot> m_slot;
};

class LocalFullScreenAd : public LocalHandle<FullScreenAd> {
public:
    using LocalHandle::LocalHandle;
    // An ad on the screen plays on after its handle goes, and still reports how it ended.
    ~LocalFullScreenAd() override {
        std::lock_guard lock(m_core->mutex);
        // In the other states the slot is marked destroyed, which makes FinishLoad drop an answer
        // still to come.
        m_slot->destroyed = m_slot->state != Slot::State::Showing;
    }
    void Show() override { m_core->Show(m_slot); }
};

class LocalBanner : public LocalHandle<BannerView> {
public:
    using LocalHandle::LocalHandle;
    ~LocalBanner() override { Destroy(); }
    // May come before the load has finished: the slot is only marked visible, and the banner
    // appears once it is Loaded.
    void Show() override {
        SetVisible(true);
        m_core->EnsureOverlay();
    }
    void Hide() override { SetVisible(false); }
    void SetPosition(AdPosition position) override {
        std::lock_guard lock(m_core->mutex);
        m_slot->position = position;
    }
    // Only marks the slot, which a pending load may still hold; BannerOnScreen then passes over it
    // and Load refuses it. Calling it twice does no harm, so the destructor can repeat an explicit
    // call.
    void Destroy() override {
        std::lock_guard lock(m_core->mutex);
        m_slot->destroyed = true;
        m_slot->visible = false;
    }

private:
    void SetVisible(bool visible) {
        std::lock_guard lock(m_core->mutex);
        m_slot->visible = visible;
    }
};
} // namespace

LocalAdNetwork::LocalAdNetwork(AdNetworkSettings settings)
    : m_core(std::make_shared<Core>(std::move(settings))) {
    // FinishLoad picks an index from this list, so an empty one gets a single default creative
    // before any handle exists.
    if (m_core->settings.creatives.empty()) {
        m_core->settings.creatives.emplace_back();
    }
}

LocalAdNetwork::~LocalAdNetwork() {
    // Stopped explicitly, because handles that outlive the network keep the core, and with it the
    // worker, alive.
    m_core->worker.Stop();
}

void LocalAdNetwork::Initialize(const std::string& appId, std::function<void(bool ok)> done) {
    // A plain pointer is enough, as the worker is a member of the core. A shared pointer in the
    // worker's own queue would make the core keep itself alive.
    Core* core = m_core.get();
    core->worker.Post([core, appId, done = std::move(done)] {
        bool ok = false;
        {
            std::lock_guard lock(core->mutex);
            ok = appId == core->settings.appId;
            // Once initialised, the network stays so: a later call with a wrong id reports false,
            // but loads go on working.
            core->initialized = core->initialized || ok;
        }
        if (!ok) {
            log::Error("ad network: application id '", appId, "' is not registered; no ads will load");
        }
        if (done) {
            done(ok);
        }
    });
}

std::unique_ptr<FullScreenAd> LocalAdNetwork::CreateInterstitial(const std::string& unitId) {
    auto slot = std::make_shared<Slot>();
    slot->format = Slot::Format::Interstitial;
    slot->unitId = unitId;
    return std::make_unique<LocalFullScreenAd>(m_core, std::move(slot));
}

std::unique_ptr<FullScreenAd> LocalAdNetwork::CreateRewarded(const std::string& unitId) {
    auto slot = std::make_shared<Slot>();
    slot->format = Slot::Format::Rewarded;
    slot->unitId = unitId;
    return std::make_unique<LocalFullScreenAd>(m_core, std::move(slot));
}

std::unique_ptr<BannerView> LocalAdNetwork::CreateBanner(const std::string& unitId, AdPosition position) {
    auto slot = std::make_shared<Slot>();
    slot->format = Slot::Format::Banner;
    slot->unitId = unitId;
    slot->position = position;
    // Registered before the slot is moved into the handle below. The list holds it weakly, so
    // entries lapse by themselves and BannerOnScreen clears them out.
    m_core->banners.push_back(slot);
    return std::make_unique<LocalBanner>(m_core, std::move(slot));
}

const AdNetworkSettings& LocalAdNetwork::settings() const {
    return m_core->settings;
}

LocalAdNetwork::Counts LocalAdNetwork::counts() const {
    std::lock_guard lock(m_core->mutex);
    return m_core->counts;
}

AdOverlay* LocalAdNetwork::overlay() const {
    return m_core->overlay.Get();
}

} // namespace kast
