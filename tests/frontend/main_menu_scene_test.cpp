/*
 * Drives the main menu through MenuRig and checks what a player would meet there: bound widgets,
 * the splash, panels, buttons and the ways out to other scenes. A test opens the menu, acts by
 * clicks, taps or direct controller calls, lets harness time pass, then reads widget state,
 * recorded service calls, played clips and the active scene. Preferences, Utils values and static
 * MenuController flags carry requests into the scene, so they are set before it opens or loads.
 */
#include "frontend/menu_controller.h"
#include "frontend/setting_panel.h"
#include "frontend/sound_manager.h"
#include "game/game_manager.h"
#include "metagame/bouder_achievment.h"
#include "metagame/menu_rig.h"
#include "metagame/meta_rig.h"
#include "metagame/reward_item.h"
#include "metagame/skin_shop_item.h"
#include "platform/anim/animation_player.h"
#include "platform/input/back_button.h"
#include "platform/input/input.h"
#include "platform/render/sprite_library.h"
#include "platform/ui/skeleton_graphic.h"
#include "platform/ui/slider.h"
#include "platform/ui/text.h"

#include <gtest/gtest.h>

namespace kast {
namespace {

using testing::MenuRig;

class MainMenuScene : public ::testing::Test {
protected:
    MenuRig rig;
    // Binds to the rig's own harness, so rig has to be declared first; both names step the same
    // world.
    GameHarness& h = rig.h;
};

TEST_F(MainMenuScene, EveryPartOfTheMenuAndItsPanelsIsBound) {
    rig.Open();
    MenuController& m = rig.menu();
    // The list type is spelled out because the addresses are of different reference types and need
    // the common base to share one loop.
    for (const RefBase* r : std::initializer_list<const RefBase*>{
             &m._settingPanel, &m._dailyGiftPanel, &m.shopManager, &m.achievementPanel, &m.PanelSwordShop,
             &m.loadingPanel, &m.playAnimLoading, &m.warningAchievement, &m.warningDailyReward,
             &m.txtCurLevel, &m.txtCoin, &m.menuHero, &m.SplashScreen, &m.LoadingText, &m.StartBtn,
             &m.loadingSlider}) {
        EXPECT_TRUE(*r);
    }
    // With a start position of 0, rfind can match at the very beginning alone, which makes this a
    // prefix test.
    EXPECT_EQ(m.HyperLink.rfind("https://", 0), 0u);

    SkinShopManager& shop = rig.shop();
    const int heroes = rig.hub().heroData.Count();
    // These two are ASSERTs because the loop below indexes both lists up to the hero count and
    // would read past a shorter one.
    ASSERT_EQ(static_cast<int>(shop.skinShopItem.size()), heroes);
    ASSERT_EQ(static_cast<int>(shop.spriteHero.size()), heroes);
    for (int i = 0; i < heroes; ++i) {
        ASSERT_TRUE(shop.skinShopItem[static_cast<size_t>(i)]);
        // An item's stored index must equal its place in the list, which is also the place of its
        // sprites in spriteHero.
        EXPECT_EQ(shop.skinShopItem[static_cast<size_t>(i)]->index, i);
        const std::vector<std::string>& avatar = shop.spriteHero[static_cast<size_t>(i)].info.avatar;
        ASSERT_EQ(avatar.size(), 2u);
        for (const std::string& sprite : avatar) {
            EXPECT_NE(SpriteLibrary::Find(sprite), nullptr) << sprite;
        }
    }
    for (const RefBase* r :
         std::initializer_list<const RefBase*>{&shop.saPlayer, &shop.txtPrice, &shop.txtCurCoin,
                                               &shop.btnBuyNow, &shop.btnDailyReward, &shop.anim}) {
        EXPECT_TRUE(*r);
    }

    // One row per achievement, in catalogue order.
    std::vector<BouderAchievment*> rows = h.world().FindObjectsOfType<BouderAchievment>(true);
    ASSERT_EQ(static_cast<int>(rows.size()), rig.hub().dataAchievement.Count());
    for (size_t i = 0; i < rows.size(); ++i) {
        // Compares each row's index with its place in the search result, so the order in which the
        // world returns the rows matters too.
        EXPECT_EQ(rows[i]->index, static_cast<int>(i));
        EXPECT_TRUE(rows[i]->fillImg && rows[i]->lockClaim && rows[i]->processText);
    }
    DailyGiftPanel& gift = rig.gift();
    ASSERT_EQ(gift._allRewardItems.size(), 7u);
    for (size_t d = 0; d < 7; ++d) {
        RewardItem& day = *gift._allRewardItems[d];
        // Days count from 1 while the list counts from 0: position 0 holds day 1 and position 6
        // holds day 7.
        EXPECT_EQ(day.dayIndex, static_cast<int>(d + 1));
        for (const std::string* sprite : {&day.sprSelected, &day.sprHasClaim, &day.sprDisable}) {
            EXPECT_NE(SpriteLibrary::Find(*sprite), nullptr) << *sprite;
        }
    }
    SettingPanel& settings = *m._settingPanel;
    for (const RefBase* r : std::initializer_list<const RefBase*>{
             &settings.gQualityOn, &settings.gQualityOff, &settings.gSoundOn, &settings.gSoundOff,
             &settings.gMusicOn, &settings.gMusicOff, &settings.gVibrateOn, &settings.gVibrateOff,
             &settings.txtVersion}) {
        EXPECT_TRUE(*r);
    }
}

TEST_F(MainMenuScene, AFreshStartRunsTheSplashThenTheFirstInterstitialAndTheMusic) {
    // Passing true brings the splash up; the plain Open() used by the next test leaves it hidden.
    rig.Open(true);
    MenuController& m = rig.menu();
    EXPECT_TRUE(MenuRig::Shown(m.SplashScreen));
    EXPECT_EQ(m.txtCurLevel->text, "LEVEL 1");
    EXPECT_TRUE(MenuRig::Shown(m.warningDailyReward));
    EXPECT_FALSE(MenuRig::Shown(m.warningAchievement));
    // No menu music behind the splash: it starts once the splash has gone, as the end of this test
    // checks.
    EXPECT_EQ(h.audio().CountPlayed("acMainMenuMusic"), 0);
    // The flag is already back to 0 while the splash still shows. The default of -1 tells a
    // written 0 from a missing key.
    EXPECT_EQ(Preferences::GetInt(Utils::SHOW_SPLASH, -1), 0);

    // The two runs bracket the five-second mark: at 4.95 s the button is still locked, and by 5.15
    // s it is enabled with the slider full.
    h.Run(4.95f);
    EXPECT_FALSE(m.StartBtn->interactable);
    EXPECT_NE(m.LoadingText->text, "100%");
    h.Run(0.2f);
    EXPECT_TRUE(m.StartBtn->interactable);
    EXPECT_EQ(m.LoadingText->text, "100%");
    EXPECT_NEAR(m.loadingSlider->value, 1.0f, 1e-4f);

    rig.Click(m.StartBtn.Get());
    rig.Click(m.StartBtn.Get()); // a second tap asks for nothing more
    EXPECT_EQ(rig.calls, std::vector<std::string>{"ShowInterstitial"});
    // The splash outlives the click for a moment: still up after 0.15 s, gone by 0.25 s.
    h.Run(0.15f);
    EXPECT_TRUE(MenuRig::Shown(m.SplashScreen));
    h.Run(0.1f);
    EXPECT_FALSE(MenuRig::Shown(m.SplashScreen));
    EXPECT_EQ(h.audio().CountPlayed("acMainMenuMusic"), 1);
}

TEST_F(MainMenuScene, ComingBackFromPlayOpensWhatThePlaySceneAskedFor) {
    // The flag is static, so it can be set before any controller exists. The menu uses it once and
    // clears it, as the last check of this block shows.
    MenuController::openAchievement = true;
    rig.Open();
    EXPECT_FALSE(MenuRig::Shown(rig.menu().SplashScreen));
    EXPECT_EQ(h.audio().CountPlayed("acMainMenuMusic"), 1);
    EXPECT_TRUE(rig.achievements().isOpen());
    EXPECT_FALSE(MenuController::openAchievement);

    MenuController::openCastle = true;
    ASSERT_TRUE(h.LoadScene("MainMenu"));
    h.Frames(1);
    EXPECT_FALSE(rig.achievements().isOpen()) << "asked once, opened once";
    // The castle panel opens after a delay: hidden 0.2 s after the first frame, shown by 0.35 s.
    // The achievement panel above was open with no extra wait.
    h.Run(0.2f);
    EXPECT_FALSE(MenuRig::Shown(rig.menu().PanelSwordShop));
    h.Run(0.15f);
    EXPECT_TRUE(MenuRig::Shown(rig.menu().PanelSwordShop));
    EXPECT_FALSE(MenuController::openCastle);
}

TEST_F(MainMenuScene, PlayGoesBehindTheCurtainAndShutsThePanels) {
    rig.Open();
    MenuController& m = rig.menu();
    EXPECT_EQ(Screen::calmFrameRate, MenuController::kCalmFrameRate) << "the menu may be drawn calmly";
    rig.Click("BtnPlay");
    EXPECT_TRUE(m.animLoading);
    EXPECT_EQ(h.audio().CountPlayed("btnStart"), 1);
    // Once animLoading is set, these four requests must be refused, or a panel would open over the
    // curtain while the scene is changing.
    m.ShowSetting();
    m.ShowDailyReward();
    m.ShowSkinShop();
    m.OpenAchievement(true);
    // activeInHierarchy is also false when a parent is off, so a panel passes whether it or
    // something above it is hidden.
    for (const Component* p : std::initializer_list<const Component*>{
             m._settingPanel.Get(), m._dailyGiftPanel.Get(), m.shopManager.Get(), m.achievementPanel.Get()}) {
        EXPECT_FALSE(p->gameObject().activeInHierarchy()) << p->gameObject().name;
    }
    m.BtnShowCastle(); // still works
    h.Run(0.35f);
    EXPECT_TRUE(MenuRig::Shown(m.PanelSwordShop));
    EXPECT_TRUE(MenuRig::Shown(m.loadingPanel)); // EventDone
    EXPECT_EQ(h.world().activeScene(), "MainMenu");
    // Takes the time since the click to about 1.05 s. At 0.35 s the loading panel was up but the
    // scene had not yet changed.
    h.Run(0.7f);
    EXPECT_EQ(h.world().activeScene(), "MainGame"); // EventLoadScene
    EXPECT_NE(DataController::instance, nullptr);
    EXPECT_EQ(Screen::calmFrameRate, 0) << "a level keeps the display's rate";
}

TEST_F(MainMenuScene, PanelsOpenAndCloseWithTheirAnimationsAndTheBackKey) {
    testing::RecordingStore& store = testing::UseRecordingStore();
    rig.Open();
    MenuController& m = rig.menu();
    m.ShowSetting();
    SettingPanel& settings = *m._settingPanel;
    EXPECT_EQ(settings.anim->currentClip(), "PopupAnim");
    h.Run(0.4f);
    // Drops whatever was saved while the menu and panel opened, so the counts below belong to the
    // back key.
    store.commits.clear();

    EXPECT_TRUE(BackButton::Press());
    EXPECT_EQ(settings.anim->currentClip(), "PopUpAnimClose");
    EXPECT_TRUE(BackButton::Press()); // during the close: swallowed, no quit
    EXPECT_TRUE(store.commits.empty());
    // The closing clip has to finish before the object is switched off, so the panel is checked
    // after this wait and not right after the press.
    h.Run(0.35f);
    EXPECT_FALSE(MenuRig::Shown(&settings.gameObject()));

    EXPECT_TRUE(BackButton::Press()); // no panel open: save and quit
    ASSERT_EQ(store.commits.size(), 1u);
    // The save must arrive as one commit holding exactly the expected keys; the size check above
    // guards this index.
    EXPECT_EQ(store.commits[0], testing::SevenKeys());
}

TEST_F(MainMenuScene, ATapOutsideAPanelDoesNotReachTheMenu) {
    rig.Open();
    MenuController& m = rig.menu();
    Widget* shopButton = h.world().Find("BtnShop")->GetComponent<Widget>();
    m.ShowSetting();
    h.Run(0.4f);
    // The open settings panel must absorb this tap. The repeat after closing proves that the spot
    // really hits the button, so the first result is no mere miss.
    rig.Tap(*shopButton);
    EXPECT_FALSE(MenuRig::Shown(&rig.shop().gameObject()));
    m._settingPanel->OnClose();
    h.Run(0.4f);
    rig.Tap(*shopButton); // the same spot with no panel open
    EXPECT_TRUE(rig.shop().isOpen());
}

TEST_F(MainMenuScene, TheLinkOpensAndTheSlotMachineButtonLoadsItsScene) {
    rig.Open();
    rig.Click("BtnPrivacy");
    // The expected link is read from the controller, so the test holds whatever address the scene
    // carries.
    EXPECT_EQ(rig.openedLinks, std::vector<std::string>{rig.menu().HyperLink});
    rig.Click("BtnSlot");
    h.Frames(1);
    EXPECT_EQ(h.world().activeScene(), "CoinMaster");
}

TEST_F(MainMenuScene, TheCoinTotalAndTheHeroFollowTheSaveHub) {
    // The stored total has to be in place before the menu opens. Later changes come through
    // Utils::currentCoin, and the label follows within a frame: 640, then 700.
    Preferences::SetInt("totalcoin", 640);
    rig.Open();
    EXPECT_EQ(rig.menu().txtCoin->text, "640");
    Utils::currentCoin = 700;
    h.Frames(1);
    EXPECT_EQ(rig.menu().txtCoin->text, "700");
    EXPECT_TRUE(testing::WearsSkin(rig.menu().menuHero->skeleton(), "knight"));
    rig.hub().savehero[2].unlock = true;
    // No controller call is made here: the menu notices the new hero index on its next frame and
    // changes the skin from knight to viking.
    DataParam::currentHero = 2;
    h.Frames(1);
    EXPECT_TRUE(testing::WearsSkin(rig.menu().menuHero->skeleton(), "viking"));
}

} // namespace
} // namespace kast
