#pragma once

#include "game/service_hooks.h"
#include "metagame/data_param.h"
#include "platform/app/driver.h"
#include "platform/input/input.h"
#include "platform/services/ad_overlay.h"
#include "platform/services/local_ad_network.h"
#include "platform/services/local_analytics.h"
#include "platform/services/main_thread_queue.h"
#include "platform/services/services.h"
#include "platform/services/url_remote_config.h"
#include "platform/ui/canvas.h"
#include "platform/ui/widget.h"
#include "services/ads_manager.h"
#include "services/my_analytic.h"

#include <chrono>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>
#include <vector>

namespace kast::testing {

// A local ad network that answers at once and always fills, with short cards.
inline AdNetworkSettings QuickAds() {
    AdNetworkSettings s;
    s.latencyMs = 0;
    s.fillRate = 1.0f;
    s.failureRate = 0.0f;
    s.seed = 7;
    s.closeDelay = 1.0f;
    s.rewardSeconds = 2.0f;
    s.testDevices = AdsManager::TEST_DEVICES;
    return s;
}

inline RemoteConfigSettings ShippedRemoteValues() {
    RemoteConfigSettings s;
    s.source = std::string("file://") + KAST_CONTENT_DIR + "/services/remote_config.json";
    return s;
}

// The local services installed for one test, and gone after it with every hook they filled.
class ServicesRig {
public:
    explicit ServicesRig(AdNetworkSettings ads = QuickAds(), std::string sinkPath = "",
                         RemoteConfigSettings remote = ShippedRemoteValues()) {
        ServiceHooks::Clear();
        ResetPacing();
        m_ads = std::make_shared<LocalAdNetwork>(std::move(ads));
        AnalyticsSettings analytics;
        analytics.sinkPath = std::move(sinkPath);
        m_analytics = std::make_shared<LocalAnalytics>(std::move(analytics));
        m_remote = std::make_shared<UrlRemoteConfig>(std::move(remote));
        Services::UseAds(m_ads);
        Services::UseAnalytics(m_analytics);
        Services::UseRemoteConfig(m_remote);
    }
    ~ServicesRig() {
        Services::Clear();
        ServiceHooks::Clear();
        ResetPacing();
    }
    ServicesRig(const ServicesRig&) = delete;
    ServicesRig& operator=(const ServicesRig&) = delete;

    LocalAdNetwork& ads() { return *m_ads; }
    LocalAnalytics& analytics() { return *m_analytics; }
    UrlRemoteConfig& remote() { return *m_remote; }
    AdOverlay* overlay() { return m_ads->overlay(); }

    // The names of the events in the analytics sink, oldest first.
    std::vector<std::string> Events() const {
        std::vector<std::string> names;
        for (const std::string& line : m_analytics->PendingLines()) {
            names.push_back(nlohmann::json::parse(line).value("event", ""));
        }
        return names;
    }

    // Waits until every load the network started has answered, then lets the answers reach the game.
    void SettleLoads(Driver& driver) {
        for (int i = 0; i < 5000; ++i) {
            LocalAdNetwork::Counts c = m_ads->counts();
            if (c.loads == c.filled + c.failed + c.dropped) {
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        driver.Frames(2);
    }

    static void ResetPacing() {
        DataParam::delayshowAds = 2;
        DataParam::timedelayShowAds = 30.0f;
        DataParam::levelpassshowad = 2;
    }

private:
    std::shared_ptr<LocalAdNetwork> m_ads;
    std::shared_ptr<LocalAnalytics> m_analytics;
    std::shared_ptr<UrlRemoteConfig> m_remote;
};

// Runs frames until `done` holds or `seconds` of frames have run; each frame pauses a moment of
// real time so that the services' threads can answer.
inline bool RunUntil(Driver& driver, const std::function<bool()>& done, float seconds) {
    for (double end = driver.elapsed() + seconds; driver.elapsed() < end;) {
        if (done()) {
            return true;
        }
        driver.Frame();
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    return done();
}

// Runs frames until `done` holds, for up to `realSeconds` of real time: for what another thread
// or a server answers.
inline bool WaitFor(Driver& driver, const std::function<bool()>& done, double realSeconds = 10.0) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(realSeconds);
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) {
            return false;
        }
        driver.Frame();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

// A finger's press and release on the middle of a UI object.
inline void TapUI(Driver& driver, const SceneObject& object) {
    const Widget* w = object.GetComponent<Widget>();
    const Canvas* c = w != nullptr ? w->canvas() : nullptr;
    if (c == nullptr) {
        return;
    }
    const Vec2 px = c->CanvasToPixels(w->RectInCanvas().Center(), static_cast<float>(Screen::width),
                                      static_cast<float>(Screen::height));
    const Vec2 screen{px.x, static_cast<float>(Screen::height) - px.y};
    Input::PointerDown(screen);
    driver.Frame();
    Input::PointerUp(screen);
    driver.Frame();
}

} // namespace kast::testing
