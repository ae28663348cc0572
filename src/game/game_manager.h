#pragma once

#include "game/level_config.h"
#include "game/map_level_manager.h"
#include "game/mission_type.h"
#include "platform/core/component.h"
#include "platform/core/fields.h"
#include "platform/core/routine.h"
#include "platform/physics/physics_material_2d.h"

#include <array>
#include <string>
#include <vector>

namespace kast {

class CamFollow;
class Image;
class Text;

// Runs one level in the play scene: shows the level number and the coins, creates the level's
// layout from the catalogue, holds the game state every level object consults, and when the
// layout reports a win or a loss shows the end-of-level panel, pays the reward and leads on to
// the next level, a replay or the menu. Every change of level reloads the play scene, so all of
// this starts fresh with each level.
class GameManager : public Component {
public:
    enum class GAMESTATE : int { BEGIN = 0, PLAYING = 1, WIN = 2, LOSE = 3 };
    static constexpr std::array<const char*, 4> kGameStateNames = {"BEGIN", "PLAYING", "WIN", "LOSE"};
    // How the end-of-level panel ended up looking; None until it shows.
    enum class PanelLook { None, Win, Lose };

    static constexpr const char* kPlayScene = "MainGame";
    static constexpr const char* kMenuScene = "MainMenu";
    static constexpr int kRewardVideoCoins = 300; // what the tripled-reward video adds

    // The controller of the current play scene.
    static inline GameManager* Instance = nullptr;

    // Level state, shared with the level objects.
    GAMESTATE gameState = GAMESTATE::BEGIN;
    std::string levelConfig = LevelConfig::kDefaultPath; // the level catalogue file
    Ref<MapLevelManager> mapLevel;
    bool isTest = false;           // a layout placed by hand in the scene plays; none is created
    bool playerMove = false;       // the level has key pins: the hero waits until they are gone
    bool canUseTrail = false;      // touch input draws the finger trail
    int totalGems = 0;             // gems that may still burn before the level is lost
    int enemyKill = 0;             // enemies killed in this level
    int coinTemp = 0;              // the figure the win panel's coin count-up shows
    bool playingSoundLava = false; // the lava-on-water sound was heard in this level
    PhysicsMaterial2D matStone{"stone", 0.6f, 0.0f}; // given to stones made from lava and water
    Ref<SceneObject> gTargetFollow; // what the camera closes in on at the end: the hero or the hostage
    Ref<CamFollow> _camFollow;
    // The pins pulled and ropes cut by the player so far in this level, by name, in order; each
    // once (a second swipe over a falling rope cuts nothing new).
    std::vector<std::string> pullsMade;

    // Play screen and panel.
    Ref<Text> txtLevel;
    Ref<Text> levelTextGameOver;
    Ref<Text> txtCoin;
    Ref<Text> txtCoinWin;
    Ref<Image> imgQuestImage;
    Ref<Text> txtQuestText;
    MissionType mSavePrincess;
    MissionType mCollect;
    MissionType mOpenChest;
    MissionType mKill;
    Ref<Image> gPanelWin; // the end-of-level panel; showing while its object is active
    std::string loseSp;   // the panel's picture for a loss (a sprite name)
    Ref<SceneObject> nextlvlButton;
    Ref<SceneObject> BtnReplay;
    Ref<SceneObject> effectCamera;
    Ref<SceneObject> btnTabNext;
    Ref<SceneObject> btnx3Coin;
    Ref<SceneObject> phaohoa;
    Ref<SceneObject> btnReplay2;
    Ref<SceneObject> btnSkipLevelLose;
    Ref<SceneObject> bouderCoinFly;
    Ref<SceneObject> warningAchievment;

    // Creates the template at that index of the catalogue at the origin as the live layout.
    void LoadLevelToPlay(int realLevelIndex);
    void OnUpdateCoin();
    void CheckDisplayWarningAchievement();
    void OnInitQuestText(MapLevelManager::QUEST_TYPE questType);
    void OnChange(const std::string& sprite, const std::string& text);
    void ActiveCamEff();
    void ShowWinPanel();
    void ShowLosePanel();
    Routine IEWaitToShowWinLose(bool isWin);
    void LoseDisplay();
    Routine NextLvlDelay();

    // Buttons of the play screen and the panel.
    void OnNextLevel();
    void OnX2Coin();
    void OnSkipByVideo();
    void OnReplay();
    void GoToMenu();
    void BtnAchievement();
    void BtnCastle();
    void SoundClickButton();
    // The player pulled a pin or cut a rope of that name.
    void OnPlayerPull(const std::string& name);
    // The back key (Escape, a phone's back) with no panel open over the level: back to the menu,
    // as the menu button does. Panels opened over the level close first, by their own entries.
    void OnBack();
    // Lava met water and made a stone.
    void PlaySoundLavaOnWater();

    // The catalogue named by `levelConfig`, read the first time it is needed.
    const LevelConfig& catalogue();
    // The template index the play scene loaded, -1 when none.
    int loadedTemplate() const { return m_loadedTemplate; }
    PanelLook panelLook() const { return m_panelLook; }
    bool PanelShowing() const;

    // The quest banner's text for a level number and a quest text.
    static std::string QuestBannerText(int levelNumber, const std::string& quest);
    // A level number written with at least two digits: 05, 12, 123.
    static std::string TwoDigitNumber(int number);

    // Points the progress at a level index, as the game does when the player advances: the index
    // is saved with its template, chosen from the catalogue file, as the real index.
    static void SetLevelToPlay(int levelIndex, const std::string& catalogueFile = LevelConfig::kDefaultPath);

    void Describe(Fields& f) override;
    template <class M> static void DescribeMethods(M& m) {
        m("OnNextLevel", &GameManager::OnNextLevel);
        m("OnX2Coin", &GameManager::OnX2Coin);
        m("OnSkipByVideo", &GameManager::OnSkipByVideo);
        m("OnReplay", &GameManager::OnReplay);
        m("GoToMenu", &GameManager::GoToMenu);
        m("BtnAchievement", &GameManager::BtnAchievement);
        m("BtnCastle", &GameManager::BtnCastle);
        m("SoundClickButton", &GameManager::SoundClickButton);
        m("ShowWinPanel", &GameManager::ShowWinPanel);
        m("ShowLosePanel", &GameManager::ShowLosePanel);
    }

    void Awake() override;
    // The level's first frame: labels, the layout, music, banner, achievement mark, start event;
    // from then on the back key leaves for the menu.
    void Start() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    // Saves LEVEL_INDEX together with the template of `levelIndex` (by the catalogue's rule) as
    // the real level index.
    static void StoreTemplateFor(int levelIndex, const LevelConfig& catalogue);
    // Gives every pooled object back and loads `scene` at the end of the frame.
    void LeaveFor(const char* scene);
    static void SetActive(const Ref<SceneObject>& object, bool active);
    static void SetText(const Ref<Text>& label, const std::string& text);

    LevelConfig m_catalogue;
    bool m_catalogueLoaded = false;
    int m_loadedTemplate = -1;
    PanelLook m_panelLook = PanelLook::None;
};

} // namespace kast
