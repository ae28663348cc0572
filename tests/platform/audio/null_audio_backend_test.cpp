#include "platform/audio/null_audio_backend.h"

#include <gtest/gtest.h>

namespace kast {
namespace {

AudioClipRef Clip(const char* name, float seconds) {
    auto clip = std::make_shared<AudioClip>();
    clip->name = name;
    clip->samples.assign(static_cast<std::size_t>(seconds * AudioClip::kSampleRate), 0.25f);
    return clip;
}

TEST(NullAudioBackend, RecordsPlaysInOrderWithTimeAndVolume) {
    NullAudioBackend backend;
    AudioClipRef click = Clip("acClick", 0.1f);
    AudioClipRef music = Clip("acGamePlayMusic", 2.0f);

    VoiceId bg = backend.StartVoice(music, VoiceSettings{0.5f, true});
    for (int i = 0; i < 30; ++i) {
        backend.Update(1.0f / 60.0f);
    }
    backend.PlayOneShot(click, 0.8f);
    backend.SetVoicePaused(bg, true);
    backend.SetVoicePaused(bg, true); // no change, no record
    backend.SetVoiceMuted(bg, true);
    backend.SetVoicePaused(bg, false);
    backend.StopVoice(bg);

    using K = AudioEvent::Kind;
    const std::vector<AudioEvent>& e = backend.Events();
    ASSERT_EQ(e.size(), 6u);
    const K kinds[] = {K::Play, K::OneShot, K::Pause, K::Mute, K::UnPause, K::Stop};
    for (std::size_t i = 0; i < e.size(); ++i) {
        EXPECT_EQ(e[i].kind, kinds[i]) << i;
        EXPECT_EQ(e[i].order, i);
    }
    EXPECT_EQ(e[0].clip, "acGamePlayMusic");
    EXPECT_TRUE(e[0].loop);
    EXPECT_FLOAT_EQ(e[0].volume, 0.5f);
    EXPECT_DOUBLE_EQ(e[0].time, 0.0);
    EXPECT_EQ(e[1].clip, "acClick");
    EXPECT_FLOAT_EQ(e[1].volume, 0.8f);
    EXPECT_NEAR(e[1].time, 0.5, 1.0 / AudioClip::kSampleRate);
    EXPECT_EQ(backend.Played(), (std::vector<std::string>{"acGamePlayMusic", "acClick"}));
    EXPECT_EQ(backend.CountPlayed("acClick"), 1);
}

TEST(NullAudioBackend, VoicesRunOnGameTime) {
    NullAudioBackend backend;
    VoiceId shot = backend.StartVoice(Clip("acWin", 0.5f), VoiceSettings{1.0f, false, false, true});
    // Frames of 1/60 s are not whole samples; over a second they must still add up exactly.
    for (int i = 0; i < 29; ++i) {
        backend.Update(1.0f / 60.0f);
    }
    EXPECT_TRUE(backend.QueryVoice(shot).active);
    for (int i = 0; i < 31; ++i) {
        backend.Update(1.0f / 60.0f);
    }
    EXPECT_FALSE(backend.QueryVoice(shot).active);
    EXPECT_NEAR(backend.Time(), 1.0, 2.0 / AudioClip::kSampleRate);

    // While the app is paused every voice holds where it is, and plays on after.
    VoiceId music = backend.StartVoice(Clip("acGamePlayMusic", 0.5f), VoiceSettings{1.0f, false});
    backend.SetAllPaused(true);
    for (int i = 0; i < 120; ++i) {
        backend.Update(1.0f / 60.0f);
    }
    EXPECT_TRUE(backend.QueryVoice(music).active);
    EXPECT_NEAR(backend.Time(), 1.0, 2.0 / AudioClip::kSampleRate);
    backend.SetAllPaused(false);
    for (int i = 0; i < 31; ++i) {
        backend.Update(1.0f / 60.0f);
    }
    EXPECT_FALSE(backend.QueryVoice(music).active);
}

// The silent output of a game without a sound device keeps the voices' time but no record: a
// record of every sound, kept for as long as the game plays, grew by a few kilobytes a level.
TEST(NullAudioBackend, TheSilentOutputKeepsNoRecord) {
    NullAudioBackend silent(false);
    AudioClipRef music = Clip("acGamePlayMusic", 2.0f);
    VoiceId bg = silent.StartVoice(music, VoiceSettings{0.5f, true});
    for (int i = 0; i < 1000; ++i) {
        silent.PlayOneShot(Clip("acClick", 0.1f), 0.8f);
        silent.Update(1.0f / 60.0f);
    }
    EXPECT_TRUE(silent.Events().empty());
    EXPECT_TRUE(silent.QueryVoice(bg).active);
}

} // namespace
} // namespace kast
