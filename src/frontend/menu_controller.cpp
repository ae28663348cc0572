/*
 * Runs the menu from its first frame to the moment it is left. Awake publishes the instance and
 * fills the service hooks, Start loads the saved progress, fills the labels and marks and acts on
 * requests left in static flags, and Update then only follows changes of the coins and the
 * selected hero. Button handlers open the panels. Once LoadScenePlay sets animLoading, the
 * handlers for settings, gift, achievements and skin shop return without acting. Waits, such as
 * the splash count and the short delays before a change of view, run as routines.
 */
#include "frontend/menu_controller.h"

#include "frontend/quality_settings.h"
#include "frontend/setting_panel.h"
#include "frontend/sound_manager.h"
#include "frontend/ui_refs.h"
#include "game/service_hooks.h"
#include "game/utils.h"
#include "metagame/achievment_panel.h"
#include "metagame/daily_gift_panel.h"
#include "metagame/data_controller.h"
#include "metagame/skin_shop_manager.h"
#include "platform/anim/animation_player.h"
#include "platform/anim/skin.h"
#include "platform/app/app.h"
#include "platform/content/content.h"
#include "platform/core/log.h"
#include "platform/core/scene_object.h"
#include "platform/core/world.h"
#include "platform/input/back_button.h"
#include "platform/input/input.h"
#include "platform/store/preferences.h"
#include "platform/ui/button.h"
#include "platform/ui/skeleton_graphic.h"
#include "platform/ui/slider.h"
#include "platform/ui/text.h"

namespace kast {

// Binds the fields to the names used in content, so a renamed key no longer matches content
// written with the old one. Run-time state such as animLoading and the private members is left
// out.
void MenuController::Describe(Fields& f) {
    f("_settingPanel", _settingPanel);
    f("_dailyGiftPanel", _dailyGiftPanel);
    f("shopManager", shopManager);
    f("achievementPanel", achievementPanel);
    f("PanelSwordShop", PanelSwordShop);
    f("loadingPanel", loadingPanel);
    f("playAnimLoading", playAnimLoading);
    f("warningAchievement", warningAchievement);
    f("warningDailyReward", warningDailyReward);
    f("HyperLink", HyperLink);
    f("txtCurLevel", txtCurLevel);
    f("txtCoin", txtCoin);
    f("menuHero", menuHero);
    f("SplashScreen", SplashScreen);
    f("LoadingText", LoadingText);
    f("StartBtn", StartBtn);
    f("loadingSlider", loadingSlider);
}

void MenuController::Awake() {
    if (instance == nullptr) {
        instance = this;
    }
    // Nothing on the menu moves fast while nobody touches it: it need not be drawn at the
    // display's full rate.
    Screen::calmFrameRate = kCalmFrameRate;
    // The play scene asks while no menu exists; the request is a flag that waits for the next
    // menu, so these hooks stay after the menu goes. Hooks already answered (by a test's fakes)
    // are left alone.
    if (!ServiceHooks::RequestOpenAchievement) {
        // Captures nothing and sets a static flag, so the hook stays valid after this menu is
        // destroyed.
        ServiceHooks::RequestOpenAchievement = [] { openAchievement = true; };
    }
    if (!ServiceHooks::RequestOpenCastle) {
        ServiceHooks::RequestOpenCastle = [] { openCastle = true; };
    }
    ServiceHooks::ShowMenuLoadingPanel = [] {
        // Looks the menu up at call time instead of capturing this, so a call that comes when no
        // menu is live does nothing.
        if (instance != nullptr) {
            instance->ShowLoadingPanel();
        }
    };
    // With no panel open, the back key leaves the game, saving first.
    BackButton::SetSceneAction(this, [] {
        if (DataController* hub = DataController::instance) {
            hub->SaveData();
        }
        App::RequestQuit();
    });
}

void MenuController::OnDestroy() {
    BackButton::Forget(this);
    // A menu that is not the published one must leave the instance and the hook alone, as they
    // belong to the live one.
    if (instance == this) {
        instance = nullptr;
        ServiceHooks::ShowMenuLoadingPanel = nullptr;
    }
    Screen::calmFrameRate = 0;
}

void MenuController::Start() {
    // The stored flag must be read before it is reset below. A value of 1 therefore skips the
    // splash for one start, and the next start shows it again unless the flag has been set anew.
    const bool skipSplash = Preferences::GetInt(Utils::SHOW_SPLASH, 0) == 1 || !startPanel.empty();
    if (!skipSplash) {
        StartRoutine(StartSplash());
    } else {
        ui::Show(SplashScreen, false);
        if (SoundManager* sound = SoundManager::Instance) {
            sound->PlayBackgroundMusic(0);
        }
    }
    Preferences::SetInt(Utils::SHOW_SPLASH, 0);
    // Must come before the lines below: QualitySettings::Apply reads the medium-image flag, and
    // the labels read the level index and the coin total.
    Utils::LoadGameData();
    QualitySettings::Apply();
    // The index counts from zero, so index 0 reads "LEVEL 1".
    ui::SetText(txtCurLevel, "LEVEL " + std::to_string(Utils::LEVEL_INDEX + 1));
    CheckShowDailyGift();
    CheckDisplayWarningAchievement();
    if (SkinShopManager* shop = shopManager.Get()) {
        shop->DisplayBegin();
        shop->Init();
    }
    RefreshCoins();
    DressMenuHero();
    // Comes after the marks are set, because OpenAchievement hides the achievement mark. In the
    // other order, CheckDisplayWarningAchievement could put the mark back while the panel is open.
    if (openAchievement) {
        OpenAchievement(true);
        openAchievement = false;
    }
    if (openCastle) {
        StartRoutine(OpenCastle());
        openCastle = false;
    }
    // Nothing here clears startPanel, so while it stays set a later menu skips the splash and
    // opens the same panel again.
    if (!startPanel.empty()) {
        OpenStartPanel(startPanel);
    }
}

void MenuController::OpenStartPanel(const std::string& name) {
    if (name == "shop") {
        ShowSkinShop();
    } else if (name == "achievements") {
        OpenAchievement(true);
    } else if (name == "gift") {
        ShowDailyReward();
    } else if (name == "settings") {
        ShowSetting();
    } else if (name == "castle") {
        ui::Show(PanelSwordShop, true);
    } else if (name == "slot") {
        LoadSceneSlot();
    } else {
        log::Warning("no menu panel \"", name, "\": shop, achievements, gift, settings, castle or slot");
    }
}

void MenuController::Update(float /*dt*/) {
    RefreshCoins();
    DressMenuHero();
}

// Runs every frame but rebuilds the text only when the total differs from the one last shown. The
// shown value starts at -1, so a total of 0 is still written the first time.
void MenuController::RefreshCoins() {
    if (Utils::currentCoin == m_shownCoins) {
        return;
    }
    m_shownCoins = Utils::currentCoin;
    ui::SetText(txtCoin, std::to_string(m_shownCoins));
}

void MenuController::DressMenuHero() {
    SkeletonGraphic* hero = menuHero.Get();
    DataController* hub = DataController::instance;
    // Returns before the hero is recorded, so if the graphic or the data controller is not there
    // yet, the next frame tries again.
    if (hero == nullptr || hub == nullptr || DataParam::currentHero == m_dressedHero) {
        return;
    }
    m_dressedHero = DataParam::currentHero;
    const HeroData::Info* info = hub->SelectedHero();
    Skeleton& sk = hero->skeleton();
    // The hero's look is built as a fresh skin holding one named part. If the hero or its skin is
    // not found, the skin stays empty and is applied all the same.
    Skin dressed("new-skin");
    if (const Skin* part = info != nullptr ? sk.FindSkin(info->nameSkin) : nullptr) {
        dressed.AddSkin(*part);
    }
    sk.SetSkin(dressed);
    // Changing the skin does not by itself reset what the slots show. The setup pose brings in the
    // new skin's attachments, and applying the animation state afterwards puts the current pose
    // back on top.
    sk.SetSlotsToSetupPose();
    hero->state().Apply(sk);
}

// Counts from "0%" to "100%", one step per wait. That is 101 steps of 0.05 seconds, so the start
// button becomes usable after about 5.05 seconds. The count follows time alone and measures no
// real loading.
Routine MenuController::StartSplash() {
    int i = 0;
    while (true) {
        co_await WaitSeconds{kSplashStep};
        if (Slider* bar = loadingSlider.Get()) {
            // Moves the bar without raising its change event, so listeners do not take the
            // progress for a user's drag.
            bar->SetValueWithoutNotify(bar->value + 0.01f);
        }
        ui::SetText(LoadingText, std::to_string(i) + "%");
        ++i;
        if (i >= 101) {
            if (Button* start = StartBtn.Get()) {
                start->SetInteractable(true);
            }
            co_return;
        }
    }
}

void MenuController::CloseSplash() {
    // The flag is not reset in this class, so repeated taps on the start button ask for one
    // interstitial and start one routine.
    if (m_splashClosing) {
        return;
    }
    m_splashClosing = true;
    if (ServiceHooks::ShowInterstitial) {
        // The result is not waited for: the splash goes away on its own timer, with or without an
        // ad.
        ServiceHooks::ShowInterstitial(nullptr);
    }
    StartRoutine(ShowFirstAds());
}

Routine MenuController::ShowFirstAds() {
    co_await WaitSeconds{0.2f};
    ui::Show(SplashScreen, false);
    if (SoundManager* sound = SoundManager::Instance) {
        sound->PlayBackgroundMusic(0);
    }
}

Routine MenuController::OpenCastle() {
    co_await WaitSeconds{0.3f};
    ui::Show(PanelSwordShop, true);
    openCastle = false;
}

void MenuController::OpenAchievement(bool open) {
    if (animLoading) {
        return;
    }
    // Opening the panel counts as having seen the mark, so it goes at once;
    // CheckDisplayWarningAchievement can bring it back.
    ui::Show(warningAchievement, false);
    if (AchievmentPanel* panel = achievementPanel.Get()) {
        panel->OpenMe(open);
    }
}

void MenuController::BtnShowCastle() {
    StartRoutine(OpenCastle());
}

void MenuController::ShowSetting() {
    if (animLoading) {
        return;
    }
    if (SettingPanel* panel = _settingPanel.Get()) {
        panel->gameObject().SetActive(true);
    }
}

void MenuController::ShowDailyReward() {
    if (animLoading) {
        return;
    }
    if (DailyGiftPanel* panel = _dailyGiftPanel.Get()) {
        panel->gameObject().SetActive(true);
    }
    ui::Show(warningDailyReward, false);
}

void MenuController::ShowSkinShop() {
    if (animLoading) {
        return;
    }
    SkinShopManager* shop = shopManager.Get();
    if (shop == nullptr) {
        return;
    }
    shop->gameObject().SetActive(true);
    if (DataController* hub = DataController::instance) {
        if (const HeroData::Info* hero = hub->SelectedHero()) {
            // Makes the shop open on the hero in use. With no data controller or no selected hero,
            // the shop is still shown, without this step.
            shop->ChangeSkin(hero->nameSkin);
        }
    }
}

void MenuController::LoadScenePlay() {
    if (animLoading) {
        return; // already on its way: a second tap would restart the curtain
    }
    // Set before the curtain is looked up, so the panels are locked even when no curtain is
    // configured. No scene is loaded here; that is left to the clip's events.
    animLoading = true;
    if (AnimationPlayer* curtain = playAnimLoading.Get()) {
        curtain->gameObject().SetActive(true);
        curtain->Play(kLoadingClip);
    }
    if (SoundManager* sound = SoundManager::Instance) {
        sound->PlaySound(sound->btnStart);
    }
}

void MenuController::LoadSceneSlot() {
    world().LoadScene(kSlotScene);
}

void MenuController::Hyperlink() {
    // An empty std::function throws when called, so openLink is tested first and the system
    // browser is the default.
    const bool opened = openLink ? openLink(HyperLink) : App::OpenUrl(HyperLink);
    if (!opened) {
        log::Warning("could not open ", HyperLink);
    }
}

void MenuController::SoundClickButton() {
    if (SoundManager* sound = SoundManager::Instance) {
        sound->PlaySound(sound->acClick);
    }
}

void MenuController::CheckShowDailyGift() {
    if (!Utils::IsClaimReward()) {
        ui::Show(warningDailyReward, true);
    }
}

void MenuController::CheckDisplayWarningAchievement() {
    DataController* hub = DataController::instance;
    // Without a data controller the mark is hidden, since no waiting reward can be known.
    ui::Show(warningAchievement, hub != nullptr && hub->CheckWarningAchievement());
}

void MenuController::ShowLoadingPanel() {
    ui::Show(loadingPanel, true);
}

} // namespace kast
