#include "game/game_manager.h"
#include "game/utils.h"
#include "platform/render/camera.h"
#include "platform/render/renderer.h"
#include "platform/ui/button.h"
#include "platform/ui/text.h"
#include "services_rig.h"
#include "support/game_harness.h"

#include <cstdlib>
#include <gtest/gtest.h>

namespace kast {
namespace {

using testing::QuickAds;
using testing::RunUntil;
using testing::ServicesRig;

// The ad cards and the banner as a player sees them over a level, drawn offscreen at 540x960.
// With KAST_SHOTS_DIR set, each frame is also written there as a PNG.
class AdScreens : public ::testing::Test {
protected:
    static constexpr int kWidth = 540;
    static constexpr int kHeight = 960;

    static AdNetworkSettings Settings() {
        AdNetworkSettings s = QuickAds();
        s.rewardSeconds = 15.0f;
        s.closeDelay = 3.0f;
        return s;
    }
    AdScreens() : services(Settings()) {
        renderer = CreateRenderer(RendererKind::Surface, kWidth, kHeight, "");
        Screen::width = kWidth;
        Screen::height = kHeight;
        Utils::LEVEL_INDEX = 2;
        GameManager::SetLevelToPlay(2);
        EXPECT_TRUE(h.LoadScene(GameManager::kPlayScene));
    }

    PixelBuffer Draw(const char* shot) {
        renderer->BeginFrame(Camera::main() != nullptr ? Camera::main()->backgroundColor : Color{0, 0, 0, 1});
        h.world().Render(*renderer);
        renderer->EndFrame();
        if (const char* dir = std::getenv("KAST_SHOTS_DIR")) {
            renderer->SavePng(std::string(dir) + "/" + shot + ".png");
        }
        return renderer->ReadPixels();
    }
    AdOverlay& overlay() { return *services.overlay(); }
    static bool Near(Rgba8 a, Rgba8 b, int tolerance = 40) {
        return std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b) <= tolerance;
    }
    // The colour the card's backdrop shows at that height, its gradient included.
    Rgba8 Backdrop(float t) {
        const AdCreative& ad = services.ads().settings().creatives[0];
        Color top;
        Color bottom;
        Color::FromHex(ad.topColor.c_str(), top);
        Color::FromHex(ad.bottomColor.c_str(), bottom);
        return Rgba8::From(Color::Lerp(top, bottom, t));
    }

    ServicesRig services;
    GameHarness h;
    std::unique_ptr<Renderer> renderer;
};

TEST_F(AdScreens, TheInterstitialCoversTheLevelAndOffersItsCloseButtonLate) {
    ASSERT_NE(renderer, nullptr);
    h.Run(1.5f);
    services.SettleLoads(h.driver());
    ASSERT_TRUE(AdsManager::Instance->IsIntersLoaded());
    AdsManager::Instance->ShowInterstitial(nullptr);
    h.Run(1.0f);
    PixelBuffer early = Draw("interstitial_card_early");
    h.Run(2.2f);
    PixelBuffer shot = Draw("interstitial_card");
    ASSERT_FALSE(shot.Empty());
    // Edge to edge: the corners show the backdrop, not the level.
    EXPECT_TRUE(Near(shot.At(4, kHeight / 3), Backdrop(1.0f / 3.0f))) << shot.At(4, kHeight / 3);
    EXPECT_TRUE(Near(shot.At(kWidth - 4, kHeight - 4), Backdrop(1.0f), 60))
        << shot.At(kWidth - 4, kHeight - 4);
    // The close button's place, top right: the countdown ring first, the button after.
    const int cx = kWidth / 2 + static_cast<int>(300 * 0.75f);
    const int cy = static_cast<int>(56 * 0.75f);
    EXPECT_NE(early.At(cx, cy), shot.At(cx, cy));
    EXPECT_TRUE(overlay().closeAvailable());
}

TEST_F(AdScreens, TheRewardedVideoCountsDownAtTheTop) {
    ASSERT_NE(renderer, nullptr);
    h.Run(AdsManager::kLateAdsDelay + 0.2f);
    services.SettleLoads(h.driver());
    ASSERT_TRUE(AdsManager::Instance->IsRewardLoaded());
    AdsManager::Instance->ShowRewardedVideo(nullptr);
    h.Run(3.5f);
    PixelBuffer shot = Draw("rewarded_countdown");
    ASSERT_FALSE(shot.Empty());
    const Text* label =
        overlay().cardObject()->transform.Find("TopBar/Countdown/Label")->gameObject().GetComponent<Text>();
    EXPECT_EQ(label->text, "Reward in 12 s");
    // The progress bar along the top edge has filled about a quarter of the way.
    const Rgba8 accent = Rgba8::From(Color::Hex(0xFFC93C));
    EXPECT_TRUE(Near(shot.At(kWidth / 10, 2), accent)) << shot.At(kWidth / 10, 2);
    EXPECT_FALSE(Near(shot.At(kWidth * 6 / 10, 2), accent)) << shot.At(kWidth * 6 / 10, 2);

    // Closing early asks first, over the paused video: white box in the middle.
    overlay().closeButton()->Click();
    h.Frames(1);
    PixelBuffer asked = Draw("rewarded_close_question");
    EXPECT_TRUE(Near(asked.At(kWidth / 2, kHeight / 2 - 100), Rgba8::From(Color::Hex(0xFFFFFF))));
    EXPECT_EQ(label->text, "Reward in 12 s");
}

TEST_F(AdScreens, TheBannerSitsOnTheBottomEdgeOverTheNextLevel) {
    ASSERT_NE(renderer, nullptr);
    h.Run(AdsManager::kLateAdsDelay + 0.2f);
    services.SettleLoads(h.driver());
    GameManager::Instance->OnReplay(); // the level again: its first frame shows the banner now there is one
    h.Run(1.5f);
    ASSERT_TRUE(overlay().bannerShowing());
    PixelBuffer shot = Draw("banner_over_level");
    ASSERT_FALSE(shot.Empty());
    const Rgba8 strip = Rgba8::From(Color::Hex(0xEFEFF1));
    EXPECT_TRUE(Near(shot.At(6, kHeight - 6), strip)) << shot.At(6, kHeight - 6);
    EXPECT_TRUE(Near(shot.At(kWidth - 6, kHeight - 70), strip)) << shot.At(kWidth - 6, kHeight - 70);
    EXPECT_FALSE(Near(shot.At(6, kHeight - 80), strip)) << "the banner is taller than a standard one";
}

} // namespace
} // namespace kast
