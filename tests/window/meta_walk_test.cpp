/*
 * Plays two consecutive starts of the game in a real SDL window and checks that what the first one
 * earned is still there in the second. A Walker component lives in the app's world and runs a
 * coroutine script that alternates between waiting for a visible state and pushing finger events
 * into SDL's queue, so input takes the app's own event path. FirstStart and SecondStart are those
 * scripts, RunApp builds one app around either, and the test inspects the preference store after
 * each run. The order matters: the second script expects the coins, hero and claims that the first
 * one saved in the same data folder.
 */
#include "characters/player_manager.h"
#include "frontend/menu_controller.h"
#include "game/game_manager.h"
#include "game/game_registry.h"
#include "game/utils.h"
#include "metagame/achievment_panel.h"
#include "metagame/bouder_achievment.h"
#include "metagame/castle_panel.h"
#include "metagame/daily_gift_panel.h"
#include "metagame/data_controller.h"
#include "metagame/data_param.h"
#include "metagame/reward_item.h"
#include "metagame/skin_shop_item.h"
#include "metagame/skin_shop_manager.h"
#include "metagame/slot_manager.h"
#include "platform/anim/skin.h"
#include "platform/app/app.h"
#include "platform/app/driver.h"
#include "platform/content/content.h"
#include "platform/content/engine_components.h"
#include "platform/input/input.h"
#include "platform/render/skeleton_renderer.h"
#include "platform/store/clocks.h"
#include "platform/store/data_folder.h"
#include "platform/store/fake_clock.h"
#include "platform/store/preferences.h"
#include "platform/store/sqlite_preference_store.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas.h"
#include "platform/ui/image.h"
#include "platform/ui/scroll_view.h"
#include "platform/ui/skeleton_graphic.h"
#include "platform/ui/text.h"
#include "platform/ui/widget.h"

#include <SDL.h>
#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <unistd.h>

namespace kast {
namespace {

// True when every slot the named skin dresses wears that skin's attachment.
bool Wears(const Skeleton& sk, const std::string& skinName) {
    // The lookup goes by slot index and the name of the attachment the slot shows now, so slots
    // the skin has nothing for are skipped. At least one slot must match: an unknown skin name
    // leaves the loop unentered, matched stays 0 and the answer is false.
    const Skin* skin = sk.FindSkin(skinName);
    int matched = 0;
    for (size_t s = 0; skin != nullptr && s < sk.Slots().size(); ++s) {
        const ShapeAttachment* wanted =
            skin->GetAttachment(static_cast<int>(s), sk.Slots()[s].AttachmentName());
        if (wanted != nullptr) {
            // Compares pointers, not names: another skin may hold an attachment of the same name
            // in this slot, and that one must not count.
            if (sk.Slots()[s].Attachment() != wanted) {
                return false;
            }
            ++matched;
        }
    }
    return matched > 0;
}

// A player in the real window: touches go in as SDL finger events, at the pixels the widgets
// are drawn on, and come back through the app's own event loop. The script is a timed sequence
// that waits for what the player would look for; a wait that runs out fails the walk and quits.
class Walker : public Component {
public:
    // Reasons recorded by Fail, in order. An empty list means the walk succeeded, and RunApp hands
    // it back to the test.
    std::vector<std::string> failures;
    // The waits that were met, in order. The last entry tells the test how far the walk had come
    // when something failed.
    std::vector<std::string> log;
    // Must be set before Start runs, because Run calls it and calling an empty std::function
    // throws.
    std::function<Routine(Walker&)> script;
    std::string shots; // a folder for captures of the walk, or empty

    void Start() override {
        // The walk moves between the menu, a level and the slot machine. The walker has to outlive
        // those scene loads, or its routine would end with the first scene.
        world().DontDestroyOnLoad(gameObject());
        StartRoutine(Run());
    }

    Routine Run() {
        // Reached both when the script runs to its end and when it leaves early with co_return, so
        // either way the window closes and RunWindow can return.
        co_await script(*this);
        App::RequestQuit();
    }

    // Waits for `condition` up to `seconds` of game time; false (recorded, and the app quits)
    // when it does not come.
    Routine Until(std::string what, std::function<bool()> condition, float seconds = 10.0f) {
        // The limit counts on the routine clock, not on wall time. The parameters are taken by
        // value so that they live in the coroutine's frame across the suspensions.
        const double end = RoutineClock::time + seconds;
        co_await WaitUntil{[&] { return condition() || RoutineClock::time > end; }};
        // The condition is asked again after the wait, so one that comes true just as the time
        // runs out still counts as met. It is called repeatedly and should therefore change
        // nothing.
        if (!condition()) {
            Fail("waited in vain for " + what);
        } else {
            log.push_back(what);
        }
    }
    void Fail(const std::string& why) {
        // Records and asks to quit, but does not stop the caller: a script goes on with its next
        // line after a failed wait. Where the following lines would use something that is not
        // there, the script must co_return itself.
        failures.push_back(why);
        App::RequestQuit();
    }
    bool ok() const { return failures.empty(); }

    // A finger down and up over the widget, the way the phone sends it.
    void Touch(Vec2 canvasPoint, const Canvas* canvas) {
        if (canvas == nullptr) {
            Fail("touch outside any canvas");
            return;
        }
        // Widgets are laid out in canvas units while the finger events are built from window
        // pixels, so the point is converted with the current screen size.
        Vec2 px = canvas->CanvasToPixels(canvasPoint, static_cast<float>(Screen::width),
                                         static_cast<float>(Screen::height));
        PushFinger(SDL_FINGERDOWN, px);
        m_pendingUp = px;
        // The release is left to Update, which counts this down and lifts the finger on its second
        // call, so the press and the release do not arrive together. There is room for one pending
        // release: another touch before then would replace it.
        m_upIn = 2;
    }
    void Tap(const Widget* w) {
        if (w == nullptr) {
            Fail("tap on nothing");
            return;
        }
        // The rectangle is read at the moment of the call. A widget still moving in an animation
        // could have left that point by the time the touch is handled, which is why the scripts
        // wait for panels to come to rest first.
        Touch(w->RectInCanvas().Center(), w->canvas());
    }
    template <class T> void Tap(const Ref<T>& r) {
        // Any component reference will do: the touch goes to the Widget on the same object. An
        // empty reference becomes a null widget, which the first overload records as a failure.
        Tap(r ? r->gameObject().template GetComponent<Widget>() : nullptr);
    }
    void Tap(const Ref<SceneObject>& r) { Tap(r ? r->GetComponent<Widget>() : nullptr); }
    void Tap(const std::string& name) {
        // Searches whatever scenes are loaded now, so the same name can mean a button of the menu
        // at one step and of the play screen at another.
        SceneObject* o = world().Find(name);
        Tap(o != nullptr ? o->GetComponent<Widget>() : nullptr);
    }
    // A touch on a point of the play world.
    void TapWorld(Vec2 p) {
        Vec2 s = Driver::WorldToScreen(p); // bottom-left origin
        // Finger events measure y from the top, so the height is flipped: in a window 640 high, a
        // screen y of 100 becomes 540.
        Vec2 px{s.x, static_cast<float>(Screen::height) - s.y};
        PushFinger(SDL_FINGERDOWN, px);
        m_pendingUp = px;
        m_upIn = 2;
    }
    // A finger drawn down the screen from the widget's centre by `pixels`.
    Routine Drag(const Widget* w, float pixels) {
        // Unlike Tap, this does not check for null: the widget and its canvas must exist.
        Vec2 px = w->canvas()->CanvasToPixels(w->RectInCanvas().Center(), static_cast<float>(Screen::width),
                                              static_cast<float>(Screen::height));
        PushFinger(SDL_FINGERDOWN, px);
        // The way is split into eight moves on separate frames, so the receiver sees a moving
        // finger and not a jump. With 400 pixels each move is 50, and the last lands exactly where
        // the finger is then lifted.
        for (int i = 1; i <= 8; ++i) {
            co_await NextFrame{};
            PushFinger(SDL_FINGERMOTION, {px.x, px.y + pixels * static_cast<float>(i) / 8.0f});
        }
        co_await NextFrame{};
        PushFinger(SDL_FINGERUP, {px.x, px.y + pixels});
    }
    void Capture(const std::string& name) {
        if (!shots.empty()) {
            App::CaptureScreen(shots + "/" + name + ".png");
        }
    }
    Routine Frames(int n) {
        for (int i = 0; i < n; ++i) {
            co_await NextFrame{};
        }
    }

    void Update(float /*dt*/) override {
        SDL_Delay(16); // a player's pace: the window need not draw as fast as it can
        // Zero means no release is pending. Touch sets 2, so the first Update leaves 1 and the
        // second reaches 0 and lifts the finger.
        if (m_upIn > 0 && --m_upIn == 0) {
            PushFinger(SDL_FINGERUP, m_pendingUp);
        }
    }

private:
    static void PushFinger(Uint32 type, Vec2 px) {
        SDL_Event e{};
        e.type = type;
        // The same touch and finger ids on each event make a press, its motions and its release
        // belong to one finger.
        e.tfinger.touchId = 1;
        e.tfinger.fingerId = 1;
        // SDL gives finger positions as fractions of the window: pixel 180 in a window 360 wide is
        // sent as 0.5.
        e.tfinger.x = px.x / static_cast<float>(Screen::width);
        e.tfinger.y = px.y / static_cast<float>(Screen::height);
        e.tfinger.pressure = 1.0f;
        SDL_PushEvent(&e);
    }
    Vec2 m_pendingUp;
    int m_upIn = 0;
};

MenuController& Menu() {
    // Dereferenced without a check. After a scene change, wait until the instance is not null
    // before calling this.
    return *MenuController::instance;
}
DataController& Hub() {
    return *DataController::instance;
}
CastlePanel* Castle() {
    return Menu().PanelSwordShop->GetComponent<CastlePanel>();
}
// What the slot machine left, for the check of the store after the run.
int g_slotCoins = -1;
// Both start at -1, so a run that never got to the slot machine fails the comparison with 450
// coins at the end of the test.
float g_slotSpins = -1.0f;
bool Open(const PopupPanel* p) {
    return p != nullptr && p->isOpen();
}
bool Hidden(const Component* c) {
    // A missing component counts as hidden, so waiting for a panel to close also ends when the
    // panel is gone altogether.
    return c == nullptr || !c->gameObject().activeInHierarchy();
}
// The widget of the first object of that name below `root`.
Widget* ChildWidget(SceneObject& root, const std::string& name) {
    // Goes depth first, trying a child before its descendants and those before the next sibling.
    // The root's own name is not compared.
    for (Transform* child : root.transform.children()) {
        SceneObject& o = child->gameObject();
        if (o.name == name) {
            return o.GetComponent<Widget>();
        }
        if (Widget* found = ChildWidget(o, name)) {
            return found;
        }
    }
    return nullptr;
}

// The first start: splash, the day's gift, a hero bought and chosen, level 1 won with him, the
// achievement the win earned claimed from the menu the play screen opens, and the window closed.
Routine FirstStart(Walker& w) {
    // The coins are the thread through this script: 0 at the start, 1000 after the gift, 500 after
    // buying the hero, 600 after the win and 650 after the achievement. Changing one price or
    // reward shifts each figure after it, including those the second start and the store checks
    // expect.
    co_await w.Until("the splash", [] {
        return MenuController::instance != nullptr && Menu().SplashScreen->activeInHierarchy();
    });
    w.Capture("walk_01_splash");
    co_await w.Until(
        "the start button", [] { return Menu().StartBtn->interactable; }, 12.0f);
    w.Tap(Menu().StartBtn);
    co_await w.Until("the menu", [] { return !Menu().SplashScreen->activeInHierarchy(); });
    co_await w.Frames(10);
    w.Capture("walk_02_menu");

    w.Tap("BtnDailyGift");
    co_await w.Until("the daily gift", [] {
        return Open(Menu()._dailyGiftPanel.Get()) && !Menu()._dailyGiftPanel->anim->isPlaying();
    });
    w.Capture("walk_03_gift");
    w.Tap(Menu()._dailyGiftPanel->btnClaim);
    co_await w.Until("the gift's 1000 coins", [] { return Utils::currentCoin == 1000; });
    co_await w.Frames(5);
    w.Capture("walk_04_gift_claimed");
    w.Tap(ChildWidget(Menu()._dailyGiftPanel->gameObject(), "BtnClose"));
    co_await w.Until("the gift closed", [] { return Hidden(Menu()._dailyGiftPanel.Get()); });

    w.Tap("BtnShop");
    co_await w.Until("the hero shop",
                     [] { return Open(Menu().shopManager.Get()) && !Menu().shopManager->anim->isPlaying(); });
    SkinShopManager& shop = *Menu().shopManager;
    // The touch target is the parent of the shop item, not the item itself. Index 1 is the same
    // hero in the shop list, in savehero and in currentHero.
    Widget* ninja = shop.skinShopItem[1]->transform().parent()->gameObject().GetComponent<Widget>();
    w.Tap(ninja);
    co_await w.Until("the ninja's price",
                     [&shop] { return shop.btnBuyNow->gameObject().activeInHierarchy(); });
    co_await w.Frames(5);
    w.Capture("walk_05_shop_buy");
    w.Tap(shop.btnBuyNow);
    co_await w.Until("the ninja bought",
                     [] { return Hub().savehero[1].unlock && Utils::currentCoin == 500; });
    // The purchase and the choice are checked apart: the first touch brought up the price, and
    // this one on the same entry must make the hero current.
    w.Tap(ninja);
    co_await w.Until("the ninja chosen", [] { return DataParam::currentHero == 1; });
    co_await w.Frames(5);
    w.Capture("walk_05_shop_chosen");
    shop.OnHideShop();
    co_await w.Until("the shop closed", [] { return Hidden(Menu().shopManager.Get()); });

    w.Tap("BtnPlay");
    co_await w.Until("level 1 playing", [] {
        return GameManager::Instance != nullptr &&
               GameManager::Instance->gameState == GameManager::GAMESTATE::PLAYING;
    });
    PlayerManager* hero = w.world().FindObjectOfType<PlayerManager>();
    // The saved choice must have reached the level: the hero's skeleton has to wear the skin, not
    // merely be present. Returning here ends the script, and Run then closes the app.
    if (hero == nullptr || !hero->saPlayer || !Wears(hero->saPlayer->skeleton(), "ninja")) {
        w.Fail("the level is not played by the ninja");
        co_return;
    }
    w.Capture("walk_06_level_with_ninja");
    w.TapWorld({-1.25f, -0.55f}); // the pin over the gems
    co_await w.Until(
        "the win", [] { return GameManager::Instance->panelLook() == GameManager::PanelLook::Win; }, 20.0f);
    co_await w.Until("the payout shown", [] { return GameManager::Instance->txtCoin->text == "600"; });
    co_await w.Frames(90);
    w.Capture("walk_07_win");
    w.Tap("BtnAchievement"); // the play screen's: the menu opens with the achievements
    co_await w.Until("the achievements in the menu", [] {
        return MenuController::instance != nullptr && Open(Menu().achievementPanel.Get()) &&
               !Menu().achievementPanel->anim->isPlaying();
    });
    if (!w.ok()) {
        co_return; // still in the level: nothing below is there to touch
    }
    if (Menu().txtCoin->text != "600") {
        w.Fail("the menu shows " + Menu().txtCoin->text + " coins, not 600");
    }
    ScrollView& list = *Menu().achievementPanel->sc;
    co_await w.Drag(list.widget(), 400.0f); // back up to the first row
    // Standing still is required as well as being at the top, because the row touched next must
    // not be scrolling. The position is compared with 0.99 to allow for rounding.
    co_await w.Until("the list at its top", [&list] {
        return list.verticalNormalizedPosition() > 0.99f && list.velocity() == 0.0f;
    });
    BouderAchievment* first = nullptr;
    // The order in which the rows are found is not relied on: the row is picked by its index.
    for (BouderAchievment* row : w.world().FindObjectsOfType<BouderAchievment>()) {
        first = row->index == 0 ? row : first;
    }
    if (first == nullptr || first->lockClaim->activeSelf()) {
        w.Fail("the first win's achievement does not wait to be claimed");
        co_return;
    }
    w.Capture("walk_08_achievements");
    w.Tap(ChildWidget(first->gameObject(), "BtnClaim"));
    co_await w.Until("the achievement's 50 coins", [] { return Utils::currentCoin == 650; });
    Menu().achievementPanel->OpenMe(false);
    co_await w.Until("the achievements closed", [] { return Hidden(Menu().achievementPanel.Get()); });
    co_await w.Frames(5);

    // The event is pushed straight into SDL's queue, so the app ends through its own handling of a
    // closed window and what it saves on that way is what the test reads.
    SDL_Event quit{};
    quit.type = SDL_QUIT; // the player closes the window
    SDL_PushEvent(&quit);
    // Keeps the script from returning, since Run would then request the quit itself and hide a
    // window close that did nothing. With at least 16 ms a frame, 600 frames leave the app more
    // than nine seconds.
    co_await w.Frames(600); // the app ends first
}

// The second start finds everything where the first left it, builds the castle's first piece, spins
// the slot machine once, then leaves through the back key.
Routine SecondStart(Walker& w) {
    // RunApp has put the coins and the chosen hero back to zero in memory, so the 650 coins and
    // the ninja seen below can only have come from the store.
    co_await w.Until("the splash again", [] {
        return MenuController::instance != nullptr && Menu().SplashScreen->activeInHierarchy();
    });
    co_await w.Until(
        "the start button", [] { return Menu().StartBtn->interactable; }, 12.0f);
    w.Tap(Menu().StartBtn);
    co_await w.Until("the menu", [] { return !Menu().SplashScreen->activeInHierarchy(); });
    co_await w.Frames(5);
    w.Capture("walk_09_second_start");
    if (Menu().txtCoin->text != "650") {
        w.Fail("the second start shows " + Menu().txtCoin->text + " coins");
    }
    if (!Wears(Menu().menuHero->skeleton(), "ninja")) {
        w.Fail("the second start's menu hero is not the ninja");
    }
    if (Menu().warningDailyReward->activeInHierarchy()) {
        w.Fail("today's gift is marked as waiting again");
    }
    w.Tap("BtnShop");
    co_await w.Until("the hero shop", [] { return Open(Menu().shopManager.Get()); });
    SkinShopItem& ninja = *Menu().shopManager->skinShopItem[1];
    // Owned shows as the lock being off, selected as the frame being enabled. Both have to hold,
    // since a hero can be unlocked without being the current one.
    if (ninja.lockObj->activeSelf() || !ninja.bouder->enabled()) {
        w.Fail("the ninja is not owned and selected after the restart");
    }
    Menu().shopManager->OnHideShop();
    co_await w.Until("the shop closed", [] { return Hidden(Menu().shopManager.Get()); });
    w.Tap("BtnAchievement");
    co_await w.Until("the achievements", [] { return Open(Menu().achievementPanel.Get()); });
    for (BouderAchievment* row : w.world().FindObjectsOfType<BouderAchievment>()) {
        if (row->index == 0 && row->nameQuestText->text != "Adventurer 2") {
            w.Fail("the claimed achievement shows " + row->nameQuestText->text);
        }
    }
    Menu().achievementPanel->OpenMe(false);
    co_await w.Until("the achievements closed", [] { return Hidden(Menu().achievementPanel.Get()); });
    w.Tap("BtnDailyGift");
    co_await w.Until("the daily gift", [] { return Open(Menu()._dailyGiftPanel.Get()); });
    DailyGiftPanel& gift = *Menu()._dailyGiftPanel;
    if (gift.btnClaim->gameObject().activeInHierarchy() ||
        gift._allRewardItems[0]->imgPreview->sprite != gift._allRewardItems[0]->sprHasClaim) {
        w.Fail("the gift calendar does not show today's claim");
    }
    gift.OnClosePanel();
    co_await w.Until("the gift closed", [] { return Hidden(Menu()._dailyGiftPanel.Get()); });

    // The first castle piece, through the panel's own buttons.
    w.Tap("BtnCastle");
    co_await w.Until("the castle", [] { return Open(Castle()) && !Castle()->anim->isPlaying(); });
    w.Tap(Castle()->btnBuy);
    co_await w.Until("the roulette's find", [] { return Castle()->btnCloseAnimPanel->activeInHierarchy(); });
    w.Capture("walk_10_castle_roulette");
    // 650 coins less the price of 200 leave 450. The piece must already be unlocked in the data
    // here, before the find is dismissed and the building appears.
    if (Utils::currentCoin != 450 || !Hub().saveCastle[CastlePanel::kFirstPiece].unlock) {
        w.Fail("the roulette's stop did not build the great hall for 200 coins");
    }
    w.Tap(Castle()->btnCloseAnimPanel);
    co_await w.Until("the great hall standing", [] {
        return Castle()->castle[CastlePanel::kFirstPiece]->gameObject().activeInHierarchy() &&
               Castle()->btnClose->activeInHierarchy();
    });
    co_await w.Frames(20);
    w.Capture("walk_11_castle_built");
    co_await w.Until("the dust settled", [] { return !Castle()->effectsmokehouse->activeInHierarchy(); });
    w.Tap(Castle()->btnClose);
    co_await w.Until("the castle closed", [] { return Hidden(Castle()); });

    // One spin of the slot machine, and back.
    w.Tap("BtnSlot");
    co_await w.Until("the slot machine", [] { return SlotManager::Instance != nullptr; });
    co_await w.Frames(5);
    if (SlotManager::Instance->SpinsValueText->text != "10/50") {
        w.Fail("a first visit shows " + SlotManager::Instance->SpinsValueText->text + " spins");
    }
    w.Tap(SlotManager::Instance->SpinBtn);
    // The start of the spin has to be seen first. Without this wait the next one could be met at
    // once, by reels that had not begun to turn.
    co_await w.Until(
        "the reels spinning", [] { return SlotManager::Instance->spinning(); }, 2.0f);
    co_await w.Until("the reels stopped", [] { return !SlotManager::Instance->spinning(); });
    co_await w.Frames(30);
    w.Capture("walk_12_slot_spun");
    // Copied now because the app and its scenes are gone by the time the test compares these with
    // the store. The coins are not known beforehand, since the spin may pay out.
    g_slotCoins = Utils::currentCoin;
    g_slotSpins = SlotManager::Instance->Spins_value;
    w.Tap("BtnMenu");
    co_await w.Until("the menu again", [] { return MenuController::instance != nullptr; });
    co_await w.Frames(5);

    SDL_Event back{};
    back.type = SDL_KEYDOWN;
    back.key.keysym.sym = SDLK_ESCAPE; // no panel open: the back key saves and quits
    SDL_PushEvent(&back);
    co_await w.Frames(600);
}

// One start of the app in a window, as main does it, with the walker playing.
std::vector<std::string> RunApp(const std::function<Routine(Walker&)>& script, const std::string& shots,
                                std::vector<std::string>& log) {
    Preferences::Use(std::make_unique<SqlitePreferenceStore>(PreferenceFilePath()));
    // Both starts share one process, so static values would carry over from the first to the
    // second. Resetting them before LoadGameData makes the store the source of what the second
    // start shows.
    Utils::currentCoin = 0;
    Utils::cantakegiftdaily = false;
    DataParam::currentHero = 0;
    AppOptions options;
    options.width = 360; // small: the walk is about the game's paths, not its pixels
    options.height = 640;
    App app(options);
    // Has to come before the scene is loaded by name below, and the game data is loaded before it
    // too, so the menu starts with the saved values.
    Content::InstallSceneLoader(app.world());
    Utils::LoadGameData();
    EXPECT_TRUE(app.world().LoadSceneNow("MainMenu"));
    Walker* walker = app.world().CreateObject("Walker").AddComponent<Walker>();
    walker->script = script;
    walker->shots = shots;
    EXPECT_EQ(app.RunWindow("Kast walk"), 0);
    // The walker belongs to the app's world and goes with it on return, so the log and the
    // failures are copied out. The log is replaced, not added to, so each start reports its own
    // last step.
    log = walker->log;
    return walker->failures;
}

TEST(MetaWalk, FromAFirstStartToASecondOneInARealWindow) {
    // The final 0 leaves a driver already set in the environment in place. The dummy driver lets
    // the walk run on a machine without a sound device.
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    // The process id keeps runs going on at the same time out of each other's store, and removing
    // the folder first makes the first start really a first one.
    const std::string dir = ::testing::TempDir() + "kast_walk_" + std::to_string(getpid());
    std::filesystem::remove_all(dir);
    ASSERT_TRUE(SetDataFolder(dir));
    RegisterEngineComponents();
    RegisterGameComponents();
    Content::SetRoot(KAST_CONTENT_DIR);
    Clocks::Use(
        std::make_unique<FakeClock>(DateTime(2026, 5, 20, 18, 0, 0))); // no midnight between the starts
    const char* shots = std::getenv("KAST_WALK_SHOTS");

    std::vector<std::string> log;
    std::vector<std::string> failures = RunApp(FirstStart, shots != nullptr ? shots : "", log);
    for (const std::string& f : failures) {
        ADD_FAILURE() << "first start: " << f << " (after: " << (log.empty() ? "nothing" : log.back()) << ")";
    }
    // The second script builds on what the first one saved, so after a failed first start it would
    // report nothing but consequences.
    ASSERT_TRUE(failures.empty());
    {
        // The app's store is let go and the file opened anew, so the values come from what was
        // written and not from an object still in memory.
        Preferences::Use(nullptr);
        SqlitePreferenceStore stored(PreferenceFilePath());
        EXPECT_EQ(stored.GetInt("totalcoin", -1), 650);
        EXPECT_EQ(stored.GetInt("currenthero", -1), 1);
        // One entry is 16 characters, so the bracket and two entries make 33: the hero owned from
        // the start and the one bought. The rest of the list is not compared.
        EXPECT_EQ(stored.GetString("savehero", "").substr(0, 33), R"([{"unlock":true},{"unlock":true},)");
        EXPECT_EQ(stored.GetInt(Utils::KEY_CURRENT_DAILY_GIFT, -1), 2);
    }

    failures = RunApp(SecondStart, shots != nullptr ? shots : "", log);
    for (const std::string& f : failures) {
        ADD_FAILURE() << "second start: " << f << " (after: " << (log.empty() ? "nothing" : log.back())
                      << ")";
    }
    if (failures.empty()) {
        Preferences::Use(nullptr);
        SqlitePreferenceStore stored(PreferenceFilePath());
        EXPECT_EQ(stored.GetInt("currentlevelcastle", -1), 1);
        // Builds the expected beginning of the saved list: a locked entry for each piece before
        // the first one built, then that one unlocked. If kFirstPiece were 2, this would be two
        // false entries followed by a true one.
        std::string hall = "[";
        for (int i = 0; i < CastlePanel::kFirstPiece; ++i) {
            hall += R"({"unlock":false},)";
        }
        hall += R"({"unlock":true},)";
        EXPECT_EQ(stored.GetString("savecastle", "").substr(0, hall.size()), hall);
        // A spin may add coins but must not take any from the 450 left after the castle. This also
        // rules out the initial -1, which would otherwise equal the default of the next comparison
        // when nothing was saved.
        EXPECT_GE(g_slotCoins, 450);
        EXPECT_EQ(stored.GetInt("totalcoin", -1), g_slotCoins);
        EXPECT_EQ(stored.GetFloat("valueSpin", -1.0f), g_slotSpins);
    }
    // The store is let go before its folder is removed, and the clock and data folder are put back
    // so that later tests in this process do not inherit them.
    Preferences::Use(nullptr);
    Clocks::Use(nullptr);
    ResetDataFolder();
    std::filesystem::remove_all(dir);
}

} // namespace
} // namespace kast
