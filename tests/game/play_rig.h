/*
 * Gives the play scene tests fake outside services and a scene assembled in code. FakeServices
 * fills the ServiceHooks with functions that write each request down, and clears them when it
 * goes. PlayRig registers a builder under the play scene's name and loads it, so a later load by
 * that name runs the same Build again. The hooks point into the FakeServices object, so it has to
 * outlive the world that calls them; test fixtures declare it before their harness.
 */
#pragma once

#include "frontend/sound_manager.h"
#include "game/cam_follow.h"
#include "game/game_manager.h"
#include "game/service_hooks.h"
#include "game/utils.h"
#include "platform/audio/sound_source.h"
#include "platform/core/world.h"
#include "platform/render/camera.h"
#include "platform/ui/image.h"
#include "platform/ui/text.h"

#include <functional>
#include <string>
#include <vector>

namespace kast::testing {

// The services the play scene talks to, as fakes: every call is written to `calls` ("ShowBanner",
// "EventLevelStart 3", "DoAchievment 0 1", ...); rewarded videos wait in `pendingVideo` until the
// test answers them.
struct FakeServices {
    std::vector<std::string> calls;
    ServiceHooks::AdCallback pendingVideo;
    // The answer given to CheckWarningAchievement. A test sets it beforehand; the question itself
    // is not written to calls.
    bool achievementWaiting = false;

    FakeServices() {
        // Starts from empty hooks, so nothing set by an earlier test is left in one that is not
        // filled below.
        ServiceHooks::Clear();
        ServiceHooks::ShowBanner = [this] { calls.push_back("ShowBanner"); };
        ServiceHooks::HideBanner = [this] { calls.push_back("HideBanner"); };
        ServiceHooks::InitBanner = [this] { calls.push_back("InitBanner"); };
        ServiceHooks::ShowInterstitial = [this](const ServiceHooks::AdCallback& ac) {
            // Only notes whether a callback came along. It is neither run nor kept, so code that
            // waits for it does not go on.
            calls.push_back(ac ? "ShowInterstitial with callback" : "ShowInterstitial");
        };
        ServiceHooks::ShowRewardedVideo = [this](ServiceHooks::AdCallback ac) {
            calls.push_back("ShowRewardedVideo");
            // Kept and not run, so a test can look at the scene while the video is still open. A
            // second request replaces the one before it.
            pendingVideo = std::move(ac);
        };
        ServiceHooks::EventLevelStart = [this](int n) {
            calls.push_back("EventLevelStart " + std::to_string(n));
        };
        ServiceHooks::EventLevelCompleted = [this](int n) {
            calls.push_back("EventLevelCompleted " + std::to_string(n));
        };
        ServiceHooks::EventLevelFailed = [this](int n) {
            calls.push_back("EventLevelFailed " + std::to_string(n));
        };
        ServiceHooks::EventReward = [this](const std::string& name) {
            calls.push_back("EventReward " + name);
        };
        ServiceHooks::CheckWarningAchievement = [this] { return achievementWaiting; };
        ServiceHooks::DoAchievment = [this](int index, int add) {
            calls.push_back("DoAchievment " + std::to_string(index) + " " + std::to_string(add));
        };
        ServiceHooks::ClearAllPool = [this] { calls.push_back("ClearAllPool"); };
        ServiceHooks::RequestOpenAchievement = [this] { calls.push_back("RequestOpenAchievement"); };
        ServiceHooks::RequestOpenCastle = [this] { calls.push_back("RequestOpenCastle"); };
    }
    // The hooks hold this object's address and must not be left behind when it is gone.
    ~FakeServices() { ServiceHooks::Clear(); }
    // The hooks would go on writing to the original, so a copy would record nothing. Deleting the
    // copy operations rules out moves too.
    FakeServices(const FakeServices&) = delete;
    FakeServices& operator=(const FakeServices&) = delete;

    // The calls that start with `prefix`, in order.
    std::vector<std::string> Matching(const std::string& prefix) const {
        std::vector<std::string> out;
        for (const std::string& c : calls) {
            // Searching backwards from position 0 can only match at the very start, so this is a
            // test for the prefix. "EventReward" finds "EventReward skip_level_6", and an empty
            // prefix finds every call.
            if (c.rfind(prefix, 0) == 0) {
                out.push_back(c);
            }
        }
        return out;
    }
    // Compares the whole entry, arguments included. "EventReward" does not count "EventReward
    // skip_level_6"; Matching is the one to use for that.
    int Count(const std::string& call) const {
        int n = 0;
        for (const std::string& c : calls) {
            n += c == call ? 1 : 0;
        }
        return n;
    }
    // Answers the waiting rewarded video as the ad service would.
    void AnswerVideo(bool rewarded) {
        // Does nothing when no video has been asked for, so a test should check the request
        // separately, for example with Count.
        if (pendingVideo) {
            pendingVideo(rewarded);
        }
    }
};

// A play scene built in code: the controller with its labels, banner and panel, the camera with
// its follower, and (when asked) a sound manager. Registered as the scene "MainGame" of the world,
// so replaying and advancing rebuild it as a scene load would.
struct PlayRig {
    static constexpr const char* kFixtureCatalogue = "levels/fixtures/catalogue.json";

    struct Options {
        bool isTest = false;
        bool withSound = true;
        std::string catalogue = kFixtureCatalogue;
        // The scale the panel is built with, on both axes, before anything eases it.
        float panelScale = 1.4f;
    };

    // Builds the scene now and registers it for later loads.
    static void Install(World& world, Options options) {
        // The options are captured by value, because the builder runs again on reloads, long after
        // Install has returned.
        world.RegisterScene(GameManager::kPlayScene, [options](World& w) { Build(w, options); });
        // The menu is an empty scene: enough for a button that leaves play to have somewhere to
        // go.
        world.RegisterScene(GameManager::kMenuScene, [](World&) {});
        // The scene is built before Install returns, so gm() can be used straight after it.
        world.LoadSceneNow(GameManager::kPlayScene);
    }

    static void Build(World& w, const Options& o) {
        // Without sound no SoundManager is created, which lets a test run the scene with none
        // present.
        if (o.withSound) {
            SceneObject& s = w.CreateObject("SoundManager");
            auto* sm = s.AddComponent<SoundManager>();
            // Effects and music get a source each, as only the music one loops.
            SceneObject& fx = w.CreateObject("Effects", &s.transform);
            SceneObject& bg = w.CreateObject("Music", &s.transform);
            sm->audioSource = fx.AddComponent<SoundSource>();
            auto* music = bg.AddComponent<SoundSource>();
            music->loop = true;
            sm->audioSouceBG = music;
        }
        SceneObject& camObj = w.CreateObject("Main Camera");
        camObj.tag = "MainCamera";
        auto* camera = camObj.AddComponent<Camera>();
        auto* follow = camObj.AddComponent<CamFollow>();
        follow->_myCam = camera;

        SceneObject& root = w.CreateObject("GameManager");
        auto* gm = root.AddComponent<GameManager>();
        gm->isTest = o.isTest;
        // Set while the scene is built, before the first frame, in which the level is loaded from
        // it.
        gm->levelConfig = o.catalogue;
        gm->_camFollow = follow;
        gm->txtLevel = Label(w, root, "txtLevel");
        gm->levelTextGameOver = Label(w, root, "levelTextGameOver");
        gm->txtCoin = Label(w, root, "txtCoin");
        gm->txtQuestText = Label(w, root, "txtQuestText");
        SceneObject& icon = w.CreateObject("imgQuestImage", &root.transform);
        gm->imgQuestImage = icon.AddComponent<Image>();
        // Differs from all four quest sprites below, so a test can tell whether the banner
        // replaced it.
        gm->imgQuestImage->sprite = "authored_icon";
        // Each mission holds its quest type, icon and words. The words are in mixed case here, and
        // the banner shows them in capitals.
        gm->mCollect = {MapLevelManager::QUEST_TYPE::COLLECT, "quest_collect", "Collect all gems"};
        gm->mKill = {MapLevelManager::QUEST_TYPE::KILL, "quest_kill", "Kill the enemies"};
        gm->mSavePrincess = {MapLevelManager::QUEST_TYPE::SAVE_HOSTAGE, "quest_hostage", "Save the princess"};
        gm->mOpenChest = {MapLevelManager::QUEST_TYPE::OPEN_CHEST, "quest_chest", "Open the chest"};
        gm->BtnReplay = &w.CreateObject("BtnReplay", &root.transform);
        gm->effectCamera = &w.CreateObject("effectCamera", &root.transform);
        gm->warningAchievment = &w.CreateObject("warningAchievment", &root.transform);
        gm->warningAchievment->SetActive(false);

        SceneObject& panel = w.CreateObject("PanelWin", &root.transform);
        panel.transform.SetLocalScale({o.panelScale, o.panelScale});
        gm->gPanelWin = panel.AddComponent<Image>();
        gm->gPanelWin->sprite = "panel";
        // Differs from the "panel" sprite above, so the sprite alone tells a loss from a win.
        gm->loseSp = "lose";
        gm->txtCoinWin = Label(w, panel, "txtCoinWin");
        gm->nextlvlButton = &w.CreateObject("nextlvlButton", &panel.transform);
        gm->nextlvlButton->SetActive(false);
        gm->btnTabNext = &w.CreateObject("btnTabNext", &panel.transform);
        gm->btnx3Coin = &w.CreateObject("btnx3Coin", &panel.transform);
        gm->phaohoa = &w.CreateObject("phaohoa", &panel.transform);
        gm->btnReplay2 = &w.CreateObject("btnReplay2", &panel.transform);
        // The parts of the loss look start switched off and those of the win look, such as
        // btnTabNext, stay on. The authored state is therefore that of a win.
        gm->btnReplay2->SetActive(false);
        gm->btnSkipLevelLose = &w.CreateObject("btnSkipLevelLose", &panel.transform);
        gm->btnSkipLevelLose->SetActive(false);
        gm->bouderCoinFly = &w.CreateObject("bouderCoinFly", &panel.transform);
        gm->bouderCoinFly->SetActive(false);
        // Hides everything under the panel while each child keeps its own flag, so the flags set
        // above count again once the panel is shown.
        panel.SetActive(false);
        // The follower gets the same object that carries gPanelWin, so both act on one panel.
        follow->PanelWin = &panel;

        // The hero's stand-in: where the camera closes in at the end.
        SceneObject& hero = w.CreateObject("Hero");
        // Away from the origin on both axes, so a camera that moves to the hero ends up somewhere
        // clearly different.
        hero.transform.SetPosition({1.5f, -3.0f});
        gm->gTargetFollow = &hero;
    }

    // Makes a child object with a Text on it and returns the Text, ready to be bound to a field of
    // the controller.
    static Text* Label(World& w, SceneObject& parent, const char* name) {
        SceneObject& o = w.CreateObject(name, &parent.transform);
        return o.AddComponent<Text>();
    }

    // Reads Instance anew on each call, so it gives the current controller after a reload. A play
    // scene has to be loaded first.
    static GameManager& gm() { return *GameManager::Instance; }
    // Looks at the object's own flag and ignores its parents: btnTabNext counts as active even
    // while the panel around it is hidden. An unbound reference counts as inactive.
    static bool Active(const Ref<SceneObject>& o) { return o && o->activeSelf(); }
};

} // namespace kast::testing
