/*
 * Checks which action a press of the back button runs. Open panels come first, newest before
 * oldest, and the latest scene action answers when none is open. Entries are keyed by the address
 * of their owner, so plain local ints serve as owners here. The actions append to done, which
 * shows the order they ran in.
 */
#include "platform/input/back_button.h"

#include <gtest/gtest.h>
#include <string>

namespace kast {
namespace {

struct BackButtonTest : ::testing::Test {
    // The entries are static and outlive a test, so they are cleared on both sides of it.
    void SetUp() override { BackButton::Clear(); }
    void TearDown() override { BackButton::Clear(); }
    std::string done;
};

TEST_F(BackButtonTest, PanelsCloseNewestFirstThenTheSceneAnswers) {
    int menu = 0;
    int shop = 0;
    int confirm = 0;
    // With nothing registered the press is reported as unhandled.
    EXPECT_FALSE(BackButton::Press());
    BackButton::SetSceneAction(&menu, [this] { done += "quit "; });
    BackButton::PushPanel(&shop, [this] { done += "shop "; });
    BackButton::PushPanel(&confirm, [this] { done += "confirm "; });
    EXPECT_TRUE(BackButton::PanelOpen());
    EXPECT_TRUE(BackButton::Press());
    EXPECT_TRUE(BackButton::Press());
    EXPECT_FALSE(BackButton::PanelOpen());
    EXPECT_TRUE(BackButton::Press());
    EXPECT_EQ(done, "confirm shop quit ");
}

TEST_F(BackButtonTest, OwnersThatGoAwayTakeTheirEntries) {
    int menu = 0;
    int game = 0;
    int shop = 0;
    BackButton::SetSceneAction(&menu, [this] { done += "menu "; });
    BackButton::SetSceneAction(&game, [this] { done += "game "; });
    BackButton::PushPanel(&shop, [this] { done += "shop "; });
    BackButton::PushPanel(&shop, [this] { done += "shop-again "; }); // pushed twice: one entry
    BackButton::PopPanel(&shop);
    EXPECT_FALSE(BackButton::PanelOpen());
    BackButton::Press();
    // Removing the newest scene action uncovers the one set before it, so the next press reaches
    // the menu.
    BackButton::Forget(&game);
    BackButton::Press();
    EXPECT_EQ(done, "game menu ");
}

TEST_F(BackButtonTest, AClosingPanelMayOpenAnother) {
    int a = 0;
    int b = 0;
    BackButton::PushPanel(&a, [&] { BackButton::PushPanel(&b, [this] { done += "b "; }); });
    BackButton::Press();
    // The new panel is pushed while the old one's action runs. Removing the old entry must not
    // take the new one with it.
    EXPECT_TRUE(BackButton::PanelOpen());
    BackButton::Press();
    EXPECT_EQ(done, "b ");
}

} // namespace
} // namespace kast
