/*
 * Plays clips with simple, known samples through an AudioMixer and checks the numbers that come
 * out: level, limiting, looping, fading and which voices give way when there are too many. Start
 * returns an id that Query, SetMuted and Stop take later. Time passes for the voices only when Mix
 * or Advance is called, so the tests decide to the frame where a voice stands.
 */
#include "platform/audio/audio_mixer.h"

#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>

namespace kast {
namespace {

// A clip of one constant value, so mixed levels can be read off exactly.
AudioClipRef Constant(float value, std::size_t frames, int channels = 1) {
    auto clip = std::make_shared<AudioClip>();
    clip->name = "constant";
    clip->channels = channels;
    // A clip holds one value per channel for each frame: 100 stereo frames take 200 values.
    clip->samples.assign(frames * static_cast<std::size_t>(channels), value);
    return clip;
}

// The sign flips every 50 frames. Two such clips started together stay in step, so their levels
// add: 1.0 and 0.9 reach 1.9 before limiting.
AudioClipRef Square(float level, std::size_t frames) {
    auto clip = std::make_shared<AudioClip>();
    clip->name = "square";
    for (std::size_t i = 0; i < frames; ++i) {
        clip->samples.push_back((i / 50) % 2 == 0 ? level : -level);
    }
    return clip;
}

std::vector<float> Mix(AudioMixer& mixer, int frames) {
    // The output is stereo with left and right interleaved, so frame f sits at 2 * f and 2 * f +
    // 1.
    std::vector<float> out(2 * static_cast<std::size_t>(frames));
    mixer.Mix(out.data(), frames);
    return out;
}

float Peak(const std::vector<float>& s) {
    float p = 0.0f;
    for (float x : s) {
        p = std::max(p, std::fabs(x));
    }
    return p;
}

TEST(AudioMixer, TwoLoudVoicesStayWithinRange) {
    AudioMixer mixer;
    mixer.Start(Square(1.0f, 4410), {});
    mixer.Start(Square(0.9f, 4410), {});
    std::vector<float> out = Mix(mixer, 4410);
    EXPECT_LE(Peak(out), 1.0f);
    EXPECT_GT(Peak(out), 0.95f); // limited, not muted
}

TEST(AudioMixer, QuietMixPassesUnchanged) {
    AudioMixer mixer;
    mixer.Start(Constant(0.3f, 100), {});
    mixer.Start(Constant(0.2f, 100, 2), VoiceSettings{0.5f});
    std::vector<float> out = Mix(mixer, 50);
    // 0.3 at full volume plus 0.2 at half volume is 0.4, low enough for the limiter to leave
    // alone.
    EXPECT_FLOAT_EQ(out[0], 0.4f);
    EXPECT_FLOAT_EQ(out[1], 0.4f); // mono reaches both ears
    EXPECT_FLOAT_EQ(AudioMixer::SoftLimit(0.8f), 0.8f);
    EXPECT_LE(AudioMixer::SoftLimit(5.0f), 1.0f);
    EXPECT_GT(AudioMixer::SoftLimit(1.2f), 0.95f);
    EXPECT_LT(AudioMixer::SoftLimit(1.2f), AudioMixer::SoftLimit(1.5f)); // louder stays louder
    EXPECT_FLOAT_EQ(AudioMixer::SoftLimit(-5.0f), -AudioMixer::SoftLimit(5.0f));
}

TEST(AudioMixer, VoicesEndOrLoop) {
    AudioMixer mixer;
    VoiceId once = mixer.Start(Constant(0.1f, 100), {});
    VoiceId looped = mixer.Start(Constant(0.1f, 100), VoiceSettings{1.0f, true});
    Mix(mixer, 150);
    EXPECT_FALSE(mixer.Query(once).active);
    ASSERT_TRUE(mixer.Query(looped).active);
    // 150 frames into a clip of 100, the looped voice is at frame 50 of its second round.
    EXPECT_NEAR(mixer.Query(looped).time * AudioClip::kSampleRate, 50.0f, 0.5f);
    // Advance moves the voices on without producing any output.
    mixer.Advance(1000);
    EXPECT_TRUE(mixer.Query(looped).active);
    mixer.Stop(looped);
    EXPECT_FALSE(mixer.Query(looped).active);
}

TEST(AudioMixer, MuteAndStopFadeRatherThanClick) {
    AudioMixer mixer;
    VoiceId v = mixer.Start(Constant(0.5f, 44100), VoiceSettings{1.0f, true});
    Mix(mixer, 100);
    mixer.SetMuted(v, true);
    std::vector<float> out = Mix(mixer, 1000);
    for (int f = 1; f < 1000; ++f) {
        // Compares neighbouring samples of the left ear. Dropping from 0.5 to 0 in steps of at
        // most 0.01 takes 50 frames or more, so an abrupt cut fails here.
        EXPECT_LE(std::fabs(out[2 * f] - out[2 * (f - 1)]), 0.01f) << f;
    }
    // Exactly zero: the fade has to finish, not just come close.
    EXPECT_EQ(out[2 * 999], 0.0f);
    EXPECT_TRUE(mixer.Query(v).active); // muted, still playing
}

TEST(AudioMixer, ManyEffectsGiveWayButMusicPlaysOn) {
    AudioMixer mixer;
    VoiceId music = mixer.Start(Constant(0.01f, 44100), VoiceSettings{1.0f, true});
    std::vector<VoiceId> effects;
    for (int i = 0; i < 2 * AudioMixer::kMaxVoices; ++i) {
        // Nothing is mixed between the starts, so no voice can end by itself. With the music, one
        // more than twice kMaxVoices are started, and the surplus must be pushed out.
        effects.push_back(mixer.Start(Constant(0.01f, 44100), VoiceSettings{1.0f, false, false, true}));
    }
    EXPECT_LE(mixer.ActiveCount(), AudioMixer::kMaxVoices);
    EXPECT_TRUE(mixer.Query(music).active);
    EXPECT_TRUE(mixer.Query(effects.back()).active);
    // The oldest effect has gone while the music, older still, plays on: age alone does not
    // decide.
    EXPECT_FALSE(mixer.Query(effects.front()).active);
    EXPECT_LE(Peak(Mix(mixer, 512)), 1.0f);
}

} // namespace
} // namespace kast
