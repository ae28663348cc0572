#pragma once

#include "frontend/menu_controller.h"
#include "game/service_hooks.h"
#include "game/utils.h"
#include "metagame/achievment_panel.h"
#include "metagame/daily_gift_panel.h"
#include "metagame/data_controller.h"
#include "metagame/skin_shop_manager.h"
#include "platform/store/preferences.h"
#include "platform/ui/button.h"
#include "platform/ui/widget.h"
#include "support/game_harness.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace kast::testing {

// The authored menu scene, played headless. The ad and analytics hooks are fakes: calls are
// written to `calls`, a rewarded video waits in `pendingVideo` until the test answers it.
class MenuRig {
public:
    std::vector<std::string> calls;
    ServiceHooks::AdCallback pendingVideo;
    std::vector<std::string> openedLinks;

    MenuRig() {
        ServiceHooks::Clear();
        MenuController::openAchievement = false;
        MenuController::openCastle = false;
        MenuController::startPanel.clear();
        MenuController::openLink = [this](const std::string& url) {
            openedLinks.push_back(url);
            return true;
        };
        ServiceHooks::ShowInterstitial = [this](const ServiceHooks::AdCallback& ac) {
            calls.push_back(ac ? "ShowInterstitial with callback" : "ShowInterstitial");
        };
        ServiceHooks::ShowRewardedVideo = [this](ServiceHooks::AdCallback ac) {
            calls.push_back("ShowRewardedVideo");
            pendingVideo = std::move(ac);
        };
        ServiceHooks::EventReward = [this](const std::string& name) {
            calls.push_back("EventReward " + name);
        };
        ServiceHooks::EventUnlockHero = [this](const std::string& name) {
            calls.push_back("EventUnlockHero " + name);
        };
    }
    ~MenuRig() {
        MenuController::openLink = nullptr;
        MenuController::openAchievement = false;
        MenuController::openCastle = false;
        ServiceHooks::Clear();
    }
    MenuRig(const MenuRig&) = delete;
    MenuRig& operator=(const MenuRig&) = delete;

    // Starts the menu: coming back from play (no splash) unless `freshStart`.
    void Open(bool freshStart = false) {
        Preferences::SetInt(Utils::SHOW_SPLASH, freshStart ? 0 : 1);
        ASSERT_TRUE(h.LoadScene("MainMenu"));
        ASSERT_NE(MenuController::instance, nullptr);
        ASSERT_NE(DataController::instance, nullptr);
        h.Frames(1);
    }

    MenuController& menu() { return *MenuController::instance; }
    DataController& hub() { return *DataController::instance; }
    SkinShopManager& shop() { return *menu().shopManager; }
    AchievmentPanel& achievements() { return *menu().achievementPanel; }
    DailyGiftPanel& gift() { return *menu()._dailyGiftPanel; }

    // Presses the button as a release over it would.
    static void Click(const Ref<SceneObject>& o) {
        ASSERT_TRUE(o);
        Button* b = o->GetComponent<Button>();
        ASSERT_NE(b, nullptr) << o->name;
        b->Click();
    }
    static void Click(Button* b) {
        ASSERT_NE(b, nullptr);
        b->Click();
    }
    // The active button of that object name.
    void Click(const std::string& name) {
        SceneObject* o = h.world().Find(name);
        ASSERT_NE(o, nullptr) << name;
        Click(o->GetComponent<Button>());
    }
    // A real press and release at the centre of a widget, through the pointer and the UI.
    void Tap(const Widget& w) {
        Vec2 c = w.RectInCanvas().Center();
        h.Tap({c.x / 128.0f, c.y / 128.0f}); // the harness screen is the canvas at scale 1
        h.Frames(2);
    }
    static bool Shown(const SceneObject* o) { return o != nullptr && o->activeInHierarchy(); }
    template <class T> static bool Shown(const Ref<T>& r) { return r && r->gameObject().activeInHierarchy(); }
    static bool Shown(const Ref<SceneObject>& r) { return r && r->activeInHierarchy(); }
    void AnswerVideo(bool watched) {
        if (pendingVideo) {
            ServiceHooks::AdCallback ac = pendingVideo;
            ac(watched);
        }
    }
    int Count(const std::string& call) const {
        int n = 0;
        for (const std::string& c : calls) {
            n += c == call ? 1 : 0;
        }
        return n;
    }

    GameHarness h;
};

} // namespace kast::testing
