#pragma once

#include "platform/core/component.h"
#include "platform/core/fields.h"
#include "platform/core/routine.h"

#include <functional>
#include <string>

namespace kast {

class AchievmentPanel;
class AnimationPlayer;
class Button;
class DailyGiftPanel;
class SettingPanel;
class SkeletonGraphic;
class SkinShopManager;
class Slider;
class Text;

// Drives the menu scene: the splash with its progress bar on a fresh start, the first
// interstitial, the level label, the coin total, the warning marks of the daily gift and the
// achievements, the buttons of every panel, the move to a level behind the loading animation
// (whose events EventDone and EventLoadScene show the overlay and load the level), the move to
// the slot machine, the document link and the click sound the panels share. The back key with no
// panel open saves and quits.
class MenuController : public Component {
public:
    static constexpr const char* kSlotScene = "CoinMaster";
    static constexpr const char* kLoadingClip = "loadingprocessAnim";
    static constexpr float kSplashStep = 0.05f; // seconds per percent of the splash bar
    static constexpr int kCalmFrameRate = 30;   // frames a second while nobody touches the menu

    // The live menu controller of the menu scene.
    static inline MenuController* instance = nullptr;
    // Requests from the play scene, acted on (and cleared) when the menu starts.
    static inline bool openAchievement = false;
    static inline bool openCastle = false;
    // A panel to open at once instead of the splash: "shop", "achievements", "gift", "settings",
    // "castle", or "slot" for the slot machine's scene (the developer's --panel switch, for
    // screenshots).
    static inline std::string startPanel;
    // Opens a link in the system browser; tests put a recorder here.
    static inline std::function<bool(const std::string&)> openLink;

    Ref<SettingPanel> _settingPanel;
    Ref<DailyGiftPanel> _dailyGiftPanel;
    Ref<SkinShopManager> shopManager;
    Ref<AchievmentPanel> achievementPanel;
    Ref<SceneObject> PanelSwordShop; // the castle panel
    Ref<SceneObject> loadingPanel;
    Ref<AnimationPlayer> playAnimLoading;
    bool animLoading = false; // Play was pressed: the panels stay shut from now on
    Ref<SceneObject> warningAchievement;
    Ref<SceneObject> warningDailyReward;
    std::string HyperLink;
    Ref<Text> txtCurLevel;
    Ref<Text> txtCoin;             // the coin total, kept up to date every frame
    Ref<SkeletonGraphic> menuHero; // the selected hero, standing on the menu
    Ref<SceneObject> SplashScreen;
    Ref<Text> LoadingText;
    Ref<Button> StartBtn;
    Ref<Slider> loadingSlider;

    // Button handlers.
    void CloseSplash();
    void OpenAchievement(bool open);
    void BtnShowCastle();
    void ShowSetting();
    void ShowDailyReward();
    void ShowSkinShop();
    void LoadScenePlay();
    void LoadSceneSlot();
    void Hyperlink();
    void SoundClickButton();

    // Shows the daily gift mark when today's gift is unclaimed; never hides it.
    void CheckShowDailyGift();
    // Shows the achievement mark exactly while a reward waits.
    void CheckDisplayWarningAchievement();
    // Shows the loading overlay (the loading animation's EventDone).
    void ShowLoadingPanel();

    Routine StartSplash();
    Routine ShowFirstAds();
    Routine OpenCastle();

    void Describe(Fields& f) override;
    template <class M> static void DescribeMethods(M& m) {
        m("CloseSplash", &MenuController::CloseSplash);
        m("OpenAchievement", &MenuController::OpenAchievement);
        m("BtnShowCastle", &MenuController::BtnShowCastle);
        m("ShowSetting", &MenuController::ShowSetting);
        m("ShowDailyReward", &MenuController::ShowDailyReward);
        m("ShowSkinShop", &MenuController::ShowSkinShop);
        m("LoadScenePlay", &MenuController::LoadScenePlay);
        m("LoadSceneSlot", &MenuController::LoadSceneSlot);
        m("Hyperlink", &MenuController::Hyperlink);
        m("SoundClickButton", &MenuController::SoundClickButton);
    }

    void Awake() override;
    // The menu's first frame: splash or music, the progress, the labels and marks, the shop, and
    // the panel the play scene asked for.
    void Start() override;
    void Update(float dt) override;
    void OnDestroy() override;

private:
    void OpenStartPanel(const std::string& name);
    void RefreshCoins();
    void DressMenuHero();

    bool m_splashClosing = false;
    int m_shownCoins = -1;
    int m_dressedHero = -1;
};

} // namespace kast
