/*
 * Exercises the four settings switches inside a running menu and follows each flip into the
 * picture shown, the saved preference and the effect at work: muting, buzzing or thinner
 * particles. OpenSettings brings up the menu when no controller exists and waits for the panel,
 * Pictures turns the on/off objects into a short string, and a rumble sink collects buzzes in the
 * fixture. The sink and the particle density are shared by the whole process, so TearDown resets
 * both.
 */
#include "frontend/quality_settings.h"
#include "frontend/setting_panel.h"
#include "frontend/sound_manager.h"
#include "game/game_manager.h"
#include "game/play_rig.h"
#include "metagame/menu_rig.h"
#include "metagame/meta_rig.h"
#include "platform/app/app.h"
#include "platform/audio/sound_source.h"
#include "platform/core/random.h"
#include "platform/input/rumble.h"
#include "platform/render/particle_effect.h"
#include "platform/ui/text.h"

#include <gtest/gtest.h>

namespace kast {
namespace {

using testing::MenuRig;

class Settings : public ::testing::Test {
protected:
    void SetUp() override {
        Rumble::SetSink([this](float strength, int ms) { buzzes.emplace_back(strength, ms); });
    }
    void TearDown() override {
        // The sink captured this fixture, so leaving it set would let a later buzz write into a
        // destroyed vector.
        Rumble::SetSink(nullptr);
        // The quality test leaves this static at the medium value, which would thin the effects of
        // later tests.
        ParticleEffect::densityScale = 1.0f;
    }
    SettingPanel& OpenSettings() {
        // The menu opens here and not in SetUp, so preferences a test sets first are in place when
        // the scene starts.
        if (MenuController::instance == nullptr) {
            rig.Open();
        }
        rig.menu().ShowSetting();
        h.Run(0.4f);
        return *rig.menu()._settingPanel;
    }
    // "on" or "off" for each pair, in the panel's order: quality, sound, music, vibration.
    static std::string Pictures(const SettingPanel& p) {
        std::string out;
        for (auto [on, off] :
             {std::pair{&p.gQualityOn, &p.gQualityOff}, std::pair{&p.gSoundOn, &p.gSoundOff},
              std::pair{&p.gMusicOn, &p.gMusicOff}, std::pair{&p.gVibrateOn, &p.gVibrateOff}}) {
            const bool a = (*on)->activeSelf();
            const bool b = (*off)->activeSelf();
            // Exactly one object of a pair may be active. Both or neither gives "both? ", which no
            // expected string contains.
            out += a && !b ? "on " : !a && b ? "off " : "both? ";
        }
        return out;
    }

    std::vector<std::pair<float, int>> buzzes;
    MenuRig rig;
    GameHarness& h = rig.h;
};

TEST_F(Settings, OpeningShowsOnePictureOfEachSwitchAndTheVersion) {
    Preferences::SetInt(Utils::CHANGE_SOUND, 0);
    SettingPanel& p = OpenSettings();
    EXPECT_EQ(Pictures(p), "off off on off ");
    EXPECT_EQ(p.txtVersion->text, std::string("Version ") + App::Version());
    EXPECT_EQ(std::string(App::Version()), "1.0.0");
}

TEST_F(Settings, EachSwitchFlipsSavesAndTakesEffectAtOnce) {
    testing::RecordingStore& store = testing::UseRecordingStore();
    SettingPanel& p = OpenSettings();
    SoundManager& sound = *SoundManager::Instance;
    // Writes made while opening are dropped, so the count of two below means one write for each
    // flip of the sound switch.
    store.singleWrites.clear();

    p.ChangeSound();
    EXPECT_EQ(Pictures(p), "off off on off ");
    EXPECT_TRUE(sound.audioSource->mute);
    p.ChangeSound();
    EXPECT_EQ(Pictures(p), "off on on off ");
    EXPECT_FALSE(sound.audioSource->mute);
    EXPECT_EQ(std::count(store.singleWrites.begin(), store.singleWrites.end(), Utils::CHANGE_SOUND), 2);
    EXPECT_EQ(Preferences::GetInt(Utils::CHANGE_SOUND, -1), 1);

    ASSERT_TRUE(sound.audioSouceBG->isPlaying()); // the menu's music
    p.ChangeMusic();
    EXPECT_TRUE(sound.audioSouceBG->mute);
    EXPECT_EQ(Preferences::GetInt(Utils::CHANGE_MUSIC, -1), 0);
    p.ChangeMusic();
    EXPECT_FALSE(sound.audioSouceBG->mute);

    p.ChangeVibrate();
    EXPECT_TRUE(Utils::isVibrateOn);
    ASSERT_EQ(buzzes.size(), 1u) << "turning vibration on is felt";
    p.ChangeVibrate();
    EXPECT_EQ(buzzes.size(), 1u);
    EXPECT_EQ(Preferences::GetInt(Utils::CHANGE_VIBRATE, -1), 0);
}

TEST_F(Settings, MusicTurnedOnOverASilentMenuStartsTheMenuMusic) {
    Preferences::SetInt(Utils::CHANGE_MUSIC, 0);
    Utils::isMusicOn = false; // as the app loaded it at start-up
    SettingPanel& p = OpenSettings();
    EXPECT_EQ(h.audio().CountPlayed("acMainMenuMusic"), 0);
    // No clip has been played yet, so unmuting alone would leave silence; the switch has to start
    // the music itself.
    p.ChangeMusic();
    EXPECT_EQ(h.audio().CountPlayed("acMainMenuMusic"), 1);
    EXPECT_TRUE(SoundManager::Instance->audioSouceBG->isPlaying());
}

TEST_F(Settings, TheQualitySwitchThinsEveryEffectButNotThePlay) {
    SettingPanel& p = OpenSettings();
    // A fixed five-second lifetime keeps all 40 particles alive while they are counted, and the
    // single frame lets the burst go off.
    auto burst = [this] {
        SceneObject& o = h.world().CreateObject("Sparks");
        ParticleEffect* fx = o.AddComponent<ParticleEffect>();
        fx->burstCount = 40;
        fx->lifetime = {5, 5};
        h.Frames(1);
        return fx;
    };
    Random::InitState(7);
    ParticleEffect* full = burst();
    // The first value drawn after the burst acts as a fingerprint of how many random numbers the
    // burst used.
    const float nextDrawFull = Random::Value();
    EXPECT_EQ(full->drawnCount(), 40);

    p.ChangeQuality();
    EXPECT_TRUE(Utils::useMediumImage);
    EXPECT_EQ(Pictures(p).substr(0, 3), "on ");
    EXPECT_EQ(Preferences::GetInt(Utils::QUALITY_IMAGE, -1), 1);
    EXPECT_FLOAT_EQ(ParticleEffect::densityScale, QualitySettings::kMediumDensity);
    // The same seed as before the full burst makes the two runs comparable. If thinning skipped
    // draws, the next value would differ and play using the same source would change.
    Random::InitState(7);
    ParticleEffect* thin = burst();
    EXPECT_EQ(thin->particleCount(), 40);
    // All 40 particles are still simulated and half of them are drawn.
    EXPECT_EQ(thin->drawnCount(), 20);
    EXPECT_EQ(Random::Value(), nextDrawFull) << "the random source is drawn on exactly as before";

    // The setting holds at the next start of the menu.
    ASSERT_TRUE(h.LoadScene("MainMenu"));
    h.Frames(1);
    EXPECT_FLOAT_EQ(ParticleEffect::densityScale, QualitySettings::kMediumDensity);
}

TEST_F(Settings, ALostLevelBuzzesWhileVibrationIsOn) {
    testing::FakeServices services;
    Utils::isVibrateOn = true;
    testing::PlayRig::Install(h.world(), {});
    h.Frames(1);
    testing::PlayRig::gm().ShowLosePanel();
    // Long enough to pass the half-second wait before the end-of-level panel.
    h.Run(0.6f);
    ASSERT_EQ(buzzes.size(), 1u);
    // The pair's second value is the buzz length in milliseconds.
    EXPECT_GT(buzzes[0].second, 200);
}

} // namespace
} // namespace kast
