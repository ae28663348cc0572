/*
 * Checks how an AudioSource behaves, as seen from the backend it plays on: muting, pausing,
 * restarting, one-shots and clean-up. The fixture puts a fresh NullAudioBackend behind the Audio
 * facade, so sources find it without being handed it, and the test keeps its own pointer to move
 * time on and look at voices and events. Update passes time in seconds; Render, used by Loudness,
 * passes it in frames and returns the samples.
 */
#include "platform/audio/audio.h"
#include "platform/audio/audio_source.h"
#include "platform/audio/null_audio_backend.h"

#include <cmath>
#include <gtest/gtest.h>

namespace kast {
namespace {

AudioClipRef Clip(const char* name, float seconds, float level = 0.25f) {
    auto clip = std::make_shared<AudioClip>();
    clip->name = name;
    clip->samples.assign(static_cast<std::size_t>(seconds * AudioClip::kSampleRate), level);
    return clip;
}

// Rendering also moves playback and fades on, so some tests call this just to let a fade run out
// and ignore the result.
float Loudness(NullAudioBackend& backend, int frames) {
    std::vector<float> out = backend.Render(frames);
    float peak = 0.0f;
    for (float s : out) {
        peak = std::max(peak, std::fabs(s));
    }
    return peak;
}

// Each test plays on its own null backend, put in place through the facade as the game does.
class AudioSourceTest : public ::testing::Test {
protected:
    void SetUp() override {
        backend = std::make_shared<NullAudioBackend>();
        Audio::Use(backend);
    }
    // The sources are locals of the test body, so they are destroyed before this lets go of the
    // backend.
    void TearDown() override { Audio::Use(nullptr); }

    // Shared with the facade while a test runs.
    std::shared_ptr<NullAudioBackend> backend;
};

TEST_F(AudioSourceTest, MuteSilencesButKeepsPlaying) {
    AudioSource music;
    music.SetClip(Clip("acMainMenuMusic", 1.0f));
    music.SetLoop(true);
    music.Play();
    EXPECT_GT(Loudness(*backend, 1000), 0.2f);

    music.SetMute(true);
    // The peak of this stretch still holds the start of the fade; only the next one can be checked
    // for silence.
    Loudness(*backend, 1000); // fades out
    EXPECT_EQ(Loudness(*backend, 1000), 0.0f);
    EXPECT_TRUE(music.IsPlaying());
    float mutedAt = music.Time();
    backend->Update(0.25f);
    EXPECT_NEAR(music.Time(), mutedAt + 0.25f, 0.001f); // time goes on while muted

    music.SetMute(false);
    Loudness(*backend, 1000);
    EXPECT_GT(Loudness(*backend, 1000), 0.2f);
}

TEST_F(AudioSourceTest, MutedSourceStartsSilentAndMutesItsOneShots) {
    AudioSource effects;
    effects.SetMute(true);
    effects.PlayOneShot(Clip("acClick", 1.0f));
    // Checked from the very first frame: a shot fired while muted must not be heard briefly before
    // a fade takes it down.
    EXPECT_EQ(Loudness(*backend, 500), 0.0f);
    effects.SetMute(false);
    effects.PlayOneShot(Clip("acWin", 1.0f));
    Loudness(*backend, 500);
    // Unmuting also brings back acClick, which was started while muted: 0.25 + 0.25 = 0.5.
    EXPECT_NEAR(Loudness(*backend, 500), 0.5f, 0.01f); // both one-shots sound together
    effects.SetMute(true);
    Loudness(*backend, 500);
    EXPECT_EQ(Loudness(*backend, 500), 0.0f);
}

TEST_F(AudioSourceTest, PauseHoldsThePlaceAndUnPauseGoesOn) {
    AudioSource music;
    music.SetClip(Clip("acGamePlayMusic", 2.0f));
    music.Play();
    backend->Update(0.5f);
    music.Pause();
    EXPECT_FALSE(music.IsPlaying());
    EXPECT_TRUE(music.IsPaused());
    float pausedAt = music.Time();
    backend->Update(1.0f);
    // A whole second passes in the backend, yet the position must not move.
    EXPECT_FLOAT_EQ(music.Time(), pausedAt);
    EXPECT_EQ(Loudness(*backend, 500), 0.0f);

    music.UnPause();
    EXPECT_TRUE(music.IsPlaying());
    backend->Update(0.5f);
    EXPECT_NEAR(music.Time(), pausedAt + 0.5f, 0.001f);
    // About 0.5 s before the pause, 0.5 s and 1.5 s after it make 2.5 s, more than the clip's 2 s.
    backend->Update(1.5f);
    EXPECT_FALSE(music.IsPlaying()); // ran to its end
}

TEST_F(AudioSourceTest, PlayRestartsFromTheStartAndStopEnds) {
    AudioSource music;
    music.Play(); // no clip: nothing
    EXPECT_FALSE(music.IsPlaying());
    music.SetClip(Clip("acGamePlayMusic", 2.0f));
    music.Play();
    backend->Update(1.0f);
    music.Play();
    EXPECT_NEAR(music.Time(), 0.0f, 0.001f);
    // Both plays stay in the record although only the second still has a voice.
    EXPECT_EQ(backend->CountPlayed("acGamePlayMusic"), 2);
    EXPECT_EQ(backend->ActiveVoices(), 1); // the first play was replaced, not doubled

    music.PlayOneShot(Clip("acClick", 1.0f));
    // Stop ends the one-shots of the source as well as its clip, hence no voices at all.
    music.Stop();
    EXPECT_FALSE(music.IsPlaying());
    EXPECT_EQ(backend->ActiveVoices(), 0);
}

TEST_F(AudioSourceTest, OneShotsOverlapAtTheSourceVolume) {
    AudioSource effects;
    effects.SetVolume(0.5f);
    effects.PlayOneShot(Clip("acCoinApear0", 0.1f));
    effects.PlayOneShot(Clip("acCoinApear1", 0.1f), 0.5f);
    ASSERT_EQ(backend->Events().size(), 2u);
    EXPECT_EQ(backend->Events()[0].kind, AudioEvent::Kind::OneShot);
    EXPECT_FLOAT_EQ(backend->Events()[0].volume, 0.5f);
    // The volume of the source times that of the shot: 0.5 * 0.5 = 0.25.
    EXPECT_FLOAT_EQ(backend->Events()[1].volume, 0.25f);
    EXPECT_EQ(backend->ActiveVoices(), 2);
    EXPECT_FALSE(effects.IsPlaying()); // one-shots are not the source's own clip
}

TEST_F(AudioSourceTest, DestroyedSourceStopsItsSound) {
    {
        AudioSource music;
        music.SetClip(Clip("acMainMenuMusic", 1.0f));
        // Looped, so the voice cannot run out by itself; only the destructor at the end of the
        // block can end it.
        music.SetLoop(true);
        music.Play();
        EXPECT_EQ(backend->ActiveVoices(), 1);
    }
    EXPECT_EQ(backend->ActiveVoices(), 0);
}

} // namespace
} // namespace kast
