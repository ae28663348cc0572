/*
 * Carries a level from its first frame to the scene change that ends it. Start fills the labels,
 * creates the layout and registers the back key; the layout later reports through ShowWinPanel or
 * ShowLosePanel, and both run the same delayed routine, which sets the panel's look, starts the
 * camera and, on a win, pays the coins. The buttons then update the progress held in Utils, where
 * that is needed, and load a scene, so what must outlast this object lives in Utils and not in its
 * fields. Service hooks are optional, and each is tested before it is called.
 */
#include "game/game_manager.h"

#include "frontend/sound_manager.h"
#include "frontend/vibration.h"
#include "game/cam_follow.h"
#include "game/service_hooks.h"
#include "game/utils.h"
#include "platform/content/content.h"
#include "platform/core/log.h"
#include "platform/core/scene_object.h"
#include "platform/core/world.h"
#include "platform/input/back_button.h"
#include "platform/store/preferences.h"
#include "platform/ui/image.h"
#include "platform/ui/text.h"

#include <algorithm>
#include <cctype>

namespace kast {

// Only configured fields are listed. Run-time state such as enemyKill, playerMove and pullsMade is
// left out and starts from its initialiser.
void GameManager::Describe(Fields& f) {
    f("levelConfig", levelConfig);
    f("isTest", isTest);
    f("canUseTrail", canUseTrail);
    f("matStone", matStone);
    f("gTargetFollow", gTargetFollow);
    f("_camFollow", _camFollow);
    f("txtLevel", txtLevel);
    f("levelTextGameOver", levelTextGameOver);
    f("txtCoin", txtCoin);
    f("txtCoinWin", txtCoinWin);
    f("imgQuestImage", imgQuestImage);
    f("txtQuestText", txtQuestText);
    f("mSavePrincess", mSavePrincess);
    f("mCollect", mCollect);
    f("mOpenChest", mOpenChest);
    f("mKill", mKill);
    f("gPanelWin", gPanelWin);
    f("loseSp", loseSp);
    f("nextlvlButton", nextlvlButton);
    f("BtnReplay", BtnReplay);
    f("effectCamera", effectCamera);
    f("btnTabNext", btnTabNext);
    f("btnx3Coin", btnx3Coin);
    f("phaohoa", phaohoa);
    f("btnReplay2", btnReplay2);
    f("btnSkipLevelLose", btnSkipLevelLose);
    f("bouderCoinFly", bouderCoinFly);
    f("warningAchievment", warningAchievment);
}

// Instance is set here and not in Start because Start creates the layout, whose MapLevelManager
// looks the controller up through it.
void GameManager::Awake() {
    Instance = this;
}

void GameManager::Start() {
    const std::string level = "LEVEL " + std::to_string(Utils::LEVEL_INDEX + 1);
    SetText(txtLevel, level);
    SetText(levelTextGameOver, level);
    // This label and coinTemp take the balance before any win reward, so the panel starts from the
    // old figure while currentCoin moves on in IEWaitToShowWinLose.
    SetText(txtCoinWin, std::to_string(Utils::currentCoin));
    coinTemp = Utils::currentCoin;
    OnUpdateCoin();
    // With isTest set, nothing is created here; the hand-placed MapLevelManager links itself to
    // this controller in its own Start.
    if (!isTest) {
        LoadLevelToPlay(catalogue().TemplateAtStart(Utils::LEVEL_INDEX, Utils::RealLevelIndex()));
    }
    if (SoundManager* sound = SoundManager::Instance) {
        sound->PlayBackgroundMusic(1);
    }
    if (ServiceHooks::ShowBanner) {
        ServiceHooks::ShowBanner();
    }
    CheckDisplayWarningAchievement();
    if (ServiceHooks::EventLevelStart) {
        ServiceHooks::EventLevelStart(Utils::LEVEL_INDEX + 1);
    }
    // The action holds a plain pointer to this controller, so OnDestroy has to withdraw it with
    // Forget.
    BackButton::SetSceneAction(this, [this] { OnBack(); });
}

void GameManager::OnDisable() {
    if (ServiceHooks::HideBanner) {
        ServiceHooks::HideBanner();
    }
}

void GameManager::OnDestroy() {
    BackButton::Forget(this);
    // The comparison keeps a newer controller registered if it has already replaced this one.
    if (Instance == this) {
        Instance = nullptr;
    }
}

const LevelConfig& GameManager::catalogue() {
    // The flag, not the content, marks the catalogue as read: one that came back empty is not read
    // again, and changing levelConfig after the first call has no effect.
    if (!m_catalogueLoaded) {
        m_catalogue = LevelConfig::Load(levelConfig);
        m_catalogueLoaded = true;
    }
    return m_catalogue;
}

void GameManager::LoadLevelToPlay(int realLevelIndex) {
    const LevelConfig& config = catalogue();
    // This also catches the -1 that an empty catalogue yields.
    if (!config.IsValidIndex(realLevelIndex)) {
        log::Error("level template ", realLevelIndex, " is not in the catalogue ", levelConfig,
                   "; the level stays empty");
        return;
    }
    const std::string& file = config.lstAllLevel[static_cast<size_t>(realLevelIndex)];
    SceneObject* root = Content::Instantiate(world(), file, Vec2{0.0f, 0.0f});
    if (root == nullptr) {
        return; // the content loader has logged why
    }
    // Recorded before the MapLevelManager check, so loadedTemplate() names the layout even when it
    // has no manager on its root.
    m_loadedTemplate = realLevelIndex;
    mapLevel = root->GetComponent<MapLevelManager>();
    if (!mapLevel) {
        log::Error(file, ": a level template needs a MapLevelManager on its root; the level cannot end");
        return;
    }
    // Pins that only LoadListStick finds count here only if the layout's Awake has run by the time
    // Instantiate returns.
    if (!mapLevel->lstAllStick.empty()) {
        playerMove = true;
    }
}

// Callers change Utils::currentCoin first and then call this, which brings both the label and the
// saved value up to date. A missing label does not stop the save.
void GameManager::OnUpdateCoin() {
    SetText(txtCoin, std::to_string(Utils::currentCoin));
    Utils::SaveCoin();
}

void GameManager::CheckDisplayWarningAchievement() {
    if (ServiceHooks::CheckWarningAchievement) {
        // The mark is switched both ways, so a false answer hides it; without the hook it stays as
        // the scene has it.
        SetActive(warningAchievment, ServiceHooks::CheckWarningAchievement());
    }
}

void GameManager::OnInitQuestText(MapLevelManager::QUEST_TYPE questType) {
    using Q = MapLevelManager::QUEST_TYPE;
    // Stays null for NONE and ALL, in which case the banner keeps the picture and text it already
    // has.
    const MissionType* mission = nullptr;
    switch (questType) {
    case Q::COLLECT:
        mission = &mCollect;
        break;
    case Q::KILL:
        mission = &mKill;
        break;
    case Q::SAVE_HOSTAGE:
        mission = &mSavePrincess;
        break;
    case Q::OPEN_CHEST:
        mission = &mOpenChest;
        break;
    case Q::NONE:
    case Q::ALL:
        break;
    }
    if (mission != nullptr) {
        OnChange(mission->spr_, mission->strQuest);
    }
}

std::string GameManager::TwoDigitNumber(int number) {
    std::string digits = std::to_string(number);
    // Negative numbers are left unpadded: 7 gives 07, but -3 stays -3.
    return number >= 0 && number < 10 ? "0" + digits : digits;
}

std::string GameManager::QuestBannerText(int levelNumber, const std::string& quest) {
    std::string upper = quest;
    for (char& c : upper) {
        // toupper is undefined for negative values, which a plain char can hold for non-ASCII
        // bytes, hence the cast. The conversion goes byte by byte, so it suits single-byte letters
        // only.
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    return "<color=#FFBC01> LEVEL " + TwoDigitNumber(levelNumber) + "</color> " + upper;
}

void GameManager::OnChange(const std::string& sprite, const std::string& text) {
    if (Image* icon = imgQuestImage.Get()) {
        icon->sprite = sprite;
    }
    SetText(txtQuestText, QuestBannerText(Utils::LEVEL_INDEX + 1, text));
}

void GameManager::ActiveCamEff() {
    if (CamFollow* cam = _camFollow.Get()) {
        // The target is taken once, at this moment, so gTargetFollow must be set before the panel
        // routine gets here. Without a camera the panel is not eased either, since CamFollow
        // scales it.
        cam->objectToFollow = gTargetFollow;
        cam->beginFollow = true;
    }
}

// Each report starts its own routine, and repeated or conflicting reports are sorted out only
// after the wait, by PanelShowing.
void GameManager::ShowWinPanel() {
    StartRoutine(IEWaitToShowWinLose(true));
}
void GameManager::ShowLosePanel() {
    StartRoutine(IEWaitToShowWinLose(false));
}

bool GameManager::PanelShowing() const {
    // The panel object's active state decides when there is one; m_panelLook stands in only when
    // no panel is configured, so the reward is still paid just once.
    if (Image* panel = gPanelWin.Get()) {
        return panel->gameObject().activeSelf();
    }
    return m_panelLook != PanelLook::None;
}

// The outcome is settled after the half-second wait: if a win and a loss are both reported within
// it, the first routine to resume takes the panel and the other finds it showing. The banner hooks
// run for each report, even one that comes too late.
Routine GameManager::IEWaitToShowWinLose(bool isWin) {
    co_await WaitSeconds{0.5f};
    if (ServiceHooks::HideBanner) {
        ServiceHooks::HideBanner();
    }
    if (ServiceHooks::InitBanner) {
        ServiceHooks::InitBanner();
    }
    if (isWin) {
        StartRoutine(NextLvlDelay()); // even when the panel already shows
        if (PanelShowing()) {
            co_return;
        }
        // Set before the camera starts, because CamFollow reads the look to decide whether the
        // coins may fly.
        m_panelLook = PanelLook::Win;
        ActiveCamEff();
        // The check above lets this run once per panel, and OnUpdateCoin saves at once, so leaving
        // the scene early does not lose the reward.
        Utils::currentCoin += Utils::BASE_COIN;
        OnUpdateCoin();
        if (Image* panel = gPanelWin.Get()) {
            panel->gameObject().SetActive(true);
        }
        SetActive(BtnReplay, false);
        SetActive(effectCamera, false);
        if (SoundManager* sound = SoundManager::Instance) {
            sound->PlaySound(sound->acWin);
        }
        Vibration::Reward();
        if (ServiceHooks::DoAchievment) {
            ServiceHooks::DoAchievment(0, 1);
            using Q = MapLevelManager::QUEST_TYPE;
            // A layout without a manager counts as NONE. NONE, ALL and KILL add no call of their
            // own; the kill count is passed on below for every quest, even when it is zero.
            Q quest = mapLevel ? mapLevel->questType : Q::NONE;
            if (quest == Q::SAVE_HOSTAGE) {
                ServiceHooks::DoAchievment(2, 1);
            } else if (quest == Q::OPEN_CHEST) {
                ServiceHooks::DoAchievment(3, 1);
            } else if (quest == Q::COLLECT) {
                ServiceHooks::DoAchievment(1, 1);
            }
            ServiceHooks::DoAchievment(4, enemyKill);
        }
        if (ServiceHooks::EventLevelCompleted) {
            ServiceHooks::EventLevelCompleted(Utils::LEVEL_INDEX + 1);
        }
    } else if (!PanelShowing()) {
        // As on a win, the look is set before the camera starts. A loss pays nothing and does not
        // start the next-level delay.
        m_panelLook = PanelLook::Lose;
        ActiveCamEff();
        if (Image* panel = gPanelWin.Get()) {
            panel->gameObject().SetActive(true);
        }
        SetActive(effectCamera, false);
        LoseDisplay();
        if (SoundManager* sound = SoundManager::Instance) {
            sound->PlaySound(sound->acLose);
        }
        Vibration::Failure();
        if (ServiceHooks::EventLevelFailed) {
            ServiceHooks::EventLevelFailed(Utils::LEVEL_INDEX + 1);
        }
    }
}

// Win and loss share one panel, so the loss turns off the elements meant for a win, turns on its
// own buttons and swaps the picture. CamFollow also recognises a loss by that picture.
void GameManager::LoseDisplay() {
    SetActive(btnTabNext, false);
    SetActive(btnx3Coin, false);
    SetActive(phaohoa, false);
    SetActive(btnReplay2, true);
    SetActive(btnSkipLevelLose, true);
    if (Image* panel = gPanelWin.Get()) {
        panel->sprite = loseSp;
    }
}

Routine GameManager::NextLvlDelay() {
    // Comes on top of the half second already waited, so the button appears about 3.5 s after the
    // win was reported.
    co_await WaitSeconds{3.0f};
    SetActive(nextlvlButton, true);
}

void GameManager::StoreTemplateFor(int levelIndex, const LevelConfig& config) {
    // LEVEL_INDEX must already hold the new level, since only the template is passed. Past the
    // catalogue's end each call draws afresh, so it belongs to advancing and not to replaying.
    Utils::SaveLevelAndTemplate(config.TemplateForLevel(levelIndex));
}

void GameManager::SetLevelToPlay(int levelIndex, const std::string& catalogueFile) {
    Utils::LEVEL_INDEX = levelIndex;
    // Being static, this cannot use a controller's cached catalogue and reads the file on each
    // call.
    StoreTemplateFor(levelIndex, LevelConfig::Load(catalogueFile));
}

void GameManager::OnNextLevel() {
    // An interstitial after finishing level 8, 10, 12, ...: by the index of the level just done.
    if (Utils::LEVEL_INDEX >= 6 && Utils::LEVEL_INDEX % 2 == 1 && ServiceHooks::ShowInterstitial) {
        ServiceHooks::ShowInterstitial(nullptr);
    }
    // Advances before the template is chosen: with 20 templates, index 19 becomes 20, which lies
    // past the end, so a random template is drawn and stored for the next scene and its replays.
    ++Utils::LEVEL_INDEX;
    StoreTemplateFor(Utils::LEVEL_INDEX, catalogue());
    if (ServiceHooks::ClearAllPool) {
        ServiceHooks::ClearAllPool();
    }
    // With the button hidden, it cannot be pressed again before the scene changes, which would
    // advance the index a second time.
    SetActive(nextlvlButton, false);
    world().LoadScene(kPlayScene); // does not wait for the interstitial
}

void GameManager::OnX2Coin() {
    if (!ServiceHooks::ShowRewardedVideo) {
        return;
    }
    // The video reports later, maybe after this scene is gone: the reward needs the controller alive.
    Ref<GameManager> self(this);
    ServiceHooks::ShowRewardedVideo([self](bool rewarded) {
        GameManager* gm = self.Get();
        if (!rewarded || gm == nullptr) {
            return;
        }
        // Added on top of the BASE_COIN the panel already paid, and saved before OnNextLevel asks
        // for the scene change.
        Utils::currentCoin += kRewardVideoCoins;
        gm->OnUpdateCoin();
        gm->OnNextLevel();
        if (ServiceHooks::EventReward) {
            ServiceHooks::EventReward("x3_reward_win");
        }
    });
}

void GameManager::OnSkipByVideo() {
    if (!ServiceHooks::ShowRewardedVideo) {
        return;
    }
    Ref<GameManager> self(this);
    ServiceHooks::ShowRewardedVideo([self](bool rewarded) {
        GameManager* gm = self.Get();
        if (!rewarded || gm == nullptr) {
            return;
        }
        gm->OnNextLevel();
        // The number of the level the player moves on to.
        if (ServiceHooks::EventReward) {
            // OnNextLevel has already raised the index: skipping level 5 (index 4) leaves index 5
            // and reports skip_level_6.
            ServiceHooks::EventReward("skip_level_" + std::to_string(Utils::LEVEL_INDEX + 1));
        }
    });
}

void GameManager::LeaveFor(const char* scene) {
    if (ServiceHooks::ClearAllPool) {
        ServiceHooks::ClearAllPool();
    }
    world().LoadScene(scene);
}

void GameManager::OnReplay() {
    // Progress is untouched, so Start finds the same stored template, even one that was drawn at
    // random.
    LeaveFor(kPlayScene);
}

void GameManager::GoToMenu() {
    Preferences::SetInt(Utils::SHOW_SPLASH, 1); // back from play: the menu skips its splash
    LeaveFor(kMenuScene);
}

void GameManager::OnBack() {
    // This also covers a load requested by a panel button, which the menu would otherwise replace
    // or follow.
    if (world().sceneLoadPending()) {
        return; // already on its way out: a second press changes nothing
    }
    SoundClickButton();
    GoToMenu();
}

void GameManager::BtnAchievement() {
    // The request is made before the scene change, and the menu loads even when no hook is set.
    if (ServiceHooks::RequestOpenAchievement) {
        ServiceHooks::RequestOpenAchievement();
    }
    GoToMenu();
}

void GameManager::BtnCastle() {
    if (ServiceHooks::RequestOpenCastle) {
        ServiceHooks::RequestOpenCastle();
    }
    GoToMenu();
}

void GameManager::SoundClickButton() {
    if (SoundManager* sound = SoundManager::Instance) {
        sound->PlaySound(sound->acClick);
    }
}

void GameManager::OnPlayerPull(const std::string& name) {
    // Names are the identity here: a, b, a is kept as a, b, and two pins sharing a name count as
    // one.
    if (std::find(pullsMade.begin(), pullsMade.end(), name) == pullsMade.end()) {
        pullsMade.push_back(name);
    }
}

void GameManager::PlaySoundLavaOnWater() {
    SoundManager* sound = SoundManager::Instance;
    if (sound == nullptr) {
        return;
    }
    sound->PlaySound(sound->acStoneApear);
    // The stone sound plays on every call, the lava sound only on the first. Without a
    // SoundManager the flag stays unset, so that first time is not used up.
    if (!playingSoundLava) {
        sound->PlaySound(sound->acLavaOnWater);
    }
    playingSoundLava = true;
}

void GameManager::SetActive(const Ref<SceneObject>& object, bool active) {
    if (SceneObject* o = object.Get()) {
        o->SetActive(active);
    }
}

void GameManager::SetText(const Ref<Text>& label, const std::string& text) {
    if (Text* t = label.Get()) {
        t->text = text;
    }
}

} // namespace kast
