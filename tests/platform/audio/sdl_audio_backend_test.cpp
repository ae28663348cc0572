#include "log_capture.h"
#include "platform/audio/audio.h"
#include "platform/audio/sdl_audio_backend.h"

#include <SDL.h>
#include <cstdlib>
#include <gtest/gtest.h>
#include <string>

namespace kast {
namespace {

// Sets an environment variable for one test and puts the old value back.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const char* value) : m_name(name) {
        if (const char* old = std::getenv(name)) {
            m_old = old;
            m_had = true;
        }
        setenv(name, value, 1);
    }
    ~ScopedEnv() {
        if (m_had) {
            setenv(m_name, m_old.c_str(), 1);
        } else {
            unsetenv(m_name);
        }
    }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    const char* m_name;
    std::string m_old;
    bool m_had = false;
};

AudioClipRef Clip(float seconds) {
    auto clip = std::make_shared<AudioClip>();
    clip->name = "blip";
    clip->samples.assign(static_cast<std::size_t>(seconds * AudioClip::kSampleRate), 0.1f);
    return clip;
}

// SDL's dummy driver pulls from the callback in real time with no sound card, as on CI.
TEST(SdlAudioBackend, MixesVoicesOnTheDeviceThread) {
    ScopedEnv driver("SDL_AUDIODRIVER", "dummy");
    SdlAudioBackend backend;
    ASSERT_TRUE(backend.Open()) << SDL_GetError();
    EXPECT_TRUE(backend.IsOpen());
    VoiceId music = backend.StartVoice(Clip(0.5f), VoiceSettings{1.0f, true});
    VoiceId blip = backend.StartVoice(Clip(0.05f), VoiceSettings{1.0f, false, false, true});
    ASSERT_NE(blip, kNoVoice);
    // Poll rather than sleep a fixed time: the device thread ends the blip once it has played it.
    for (int i = 0; i < 300 && backend.QueryVoice(blip).active; ++i) {
        SDL_Delay(10);
    }
    EXPECT_FALSE(backend.QueryVoice(blip).active);
    EXPECT_TRUE(backend.QueryVoice(music).active);
    backend.SetVoicePaused(music, true);
    EXPECT_TRUE(backend.QueryVoice(music).paused);
    backend.Close();
    EXPECT_FALSE(backend.IsOpen());
    EXPECT_FALSE(backend.QueryVoice(music).active);
    EXPECT_EQ(backend.StartVoice(Clip(0.1f), {}), kNoVoice); // closed: nothing would play it
    ASSERT_TRUE(backend.Open());                             // and it opens again
    backend.Close();
}

TEST(SdlAudioBackend, NoDeviceFallsBackToSilence) {
    if (SDL_WasInit(SDL_INIT_AUDIO) != 0) {
        GTEST_SKIP() << "SDL audio is already running in this process; the driver choice cannot be changed";
    }
    ScopedEnv driver("SDL_AUDIODRIVER", "no_such_driver");
    test::LogCapture log;
    AudioBackend& backend = Audio::UseDeviceOrNull();
    EXPECT_EQ(backend.Name(), "null");
    EXPECT_TRUE(log.Has({"no sound device"}));
    backend.PlayOneShot(Clip(0.1f)); // plays silently, no crash
    Audio::Use(nullptr);
}

} // namespace
} // namespace kast
