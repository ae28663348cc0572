#pragma once

#include <functional>

namespace kast {

// The device's vibration: a phone's vibrator, or the rumble of a plugged-in game controller, as
// SDL's haptic and game controller subsystems expose them. Where there is none, nothing happens.
// The device is looked for at the first Play, and again after a Play that found none once a few
// seconds have passed, so a controller plugged in later is found. Main thread only.
class Rumble {
public:
    // Vibrates at `strength` (0..1) for `milliseconds`.
    static void Play(float strength, int milliseconds);
    // Every Play goes to `sink` instead of a device (tests); an empty sink restores the device.
    using Sink = std::function<void(float strength, int milliseconds)>;
    static void SetSink(Sink sink);
    // Closes whatever device was opened.
    static void Shutdown();
};

} // namespace kast
