#pragma once

#include "platform/audio/audio_clip.h"
#include "platform/audio/audio_mixer.h"

#include <string_view>

namespace kast {

// Where the game's sound goes: the sound device, or nowhere (tests, tools, a machine without sound).
// Sources start voices and steer them by id; an id that has ended is ignored by every call.
// All calls come from the main thread.
class AudioBackend {
public:
    virtual ~AudioBackend() = default;

    virtual std::string_view Name() const = 0;
    // Claims the output; false (with a log line) when there is none. Close() silences every voice.
    virtual bool Open() = 0;
    virtual void Close() = 0;
    virtual bool IsOpen() const = 0;
    // Once a frame with the frame's game time. A backend without a device of its own plays on here.
    virtual void Update(float dt) { (void)dt; }
    // Holds every voice where it is (the app paused) or lets them play on.
    virtual void SetAllPaused(bool paused) { m_allPaused = paused; }
    bool AllPaused() const { return m_allPaused; }

    virtual VoiceId StartVoice(const AudioClipRef& clip, const VoiceSettings& settings) = 0;
    virtual void StopVoice(VoiceId voice) = 0;
    virtual void SetVoicePaused(VoiceId voice, bool paused) = 0;
    virtual void SetVoiceMuted(VoiceId voice, bool muted) = 0;
    virtual void SetVoiceVolume(VoiceId voice, float volume) = 0;
    virtual void SetVoiceLoop(VoiceId voice, bool loop) = 0;
    virtual VoiceState QueryVoice(VoiceId voice) const = 0;

    // Plays a clip once, not tied to any source.
    void PlayOneShot(const AudioClipRef& clip, float volume = 1.0f) {
        StartVoice(clip, VoiceSettings{volume, false, false, true});
    }

private:
    bool m_allPaused = false;
};

} // namespace kast
