#pragma once

#include "platform/core/component.h"
#include "platform/core/math.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace kast {

// One animated property of a UI clip: keys [time, value] (or [time, x, y]) with an easing between
// neighbouring keys. Values are relative to the object's rest pose: scale multiplies it, position
// and rotation add to it; alpha sets the object's Widget alpha.
struct AnimationTrack {
    enum class Property { Scale, Alpha, Position, Rotation };
    static constexpr std::array<const char*, 4> kPropertyNames = {"scale", "alpha", "position", "rotation"};
    enum class Ease {
        Linear,
        InQuad,
        OutQuad,
        InOutQuad,
        InCubic,
        OutCubic,
        InOutCubic,
        InBack,
        OutBack,
        InOutBack,
        InSine,
        OutSine,
        InOutSine,
        OutElastic,
        OutBounce,
        Step,
    };
    static constexpr std::array<const char*, 16> kEaseNames = {
        "linear",  "inQuad",    "outQuad", "inOutQuad", "inCubic",   "outCubic",   "inOutCubic", "inBack",
        "outBack", "inOutBack", "inSine",  "outSine",   "inOutSine", "outElastic", "outBounce",  "step"};

    Property property = Property::Scale;
    std::vector<std::vector<float>> keys; // seconds, rising; then one value (scale: both axes) or two
    Ease ease = Ease::Linear;

    void Describe(Fields& f);
    // The value at `time`: the first key's before it, the last key's after it. False with no keys.
    bool Sample(float time, Vec2& out) const;
    // An easing curve over 0..1 (the back and elastic curves overshoot).
    static float Eased(Ease ease, float t);
};

// A method called by name on the clip's own object when the clip passes `time`.
struct AnimationEvent {
    float time = 0.0f; // seconds from the start of a pass
    std::string method;
    std::string argument;

    void Describe(Fields& f);
};

// A named UI clip: a popup opening, a button pulsing, a cover fading out.
struct AnimationClip {
    std::string name;
    float duration = 0.0f; // seconds of one pass
    bool loop = false;
    std::vector<AnimationTrack> tracks;
    std::vector<AnimationEvent> events;

    void Describe(Fields& f);
    // Repairs what cannot play and says so, naming `where`: drops keys without values, sorts keys
    // and events by time, and stretches a missing duration over the last key or event.
    void Validate(const std::string& where);
};

// Plays named clips on its object: tweens the transform's local scale, position and rotation and
// the Widget's alpha, and calls the clips' events (SceneObject::SendMessage on this object) as
// their time passes, once per pass, an event at the very end of a one-shot included. Runs on game
// time. A one-shot holds its last pose when it ends. Deactivating the object or disabling the
// player stops the clip where it is; enabling it again starts `playOnEnable`, if named.
//
// Clips are looked up on the component first (`clips`), then among the shared clips of
// content/ui_clips.json: { "clips": [ { "name", "duration", "loop", "tracks": [ { "property",
// "keys": [[t, v], ...], "ease" } ], "events": [ { "time", "method", "argument" } ] } ] }.
class AnimationPlayer : public Component {
public:
    std::vector<AnimationClip> clips;
    std::string playOnEnable; // empty: nothing starts by itself
    float speed = 1.0f;       // times game time

    void Describe(Fields& f) override;
    template <class M> static void DescribeMethods(M& m) {
        m("Play", &AnimationPlayer::Play);
        m("Stop", &AnimationPlayer::Stop);
    }

    // Starts the clip from its beginning (again, if it is the one playing) and shows its first
    // pose at once; events at time 0 are raised by the next Update. An unknown name is logged and
    // changes nothing.
    void Play(const std::string& name);
    // Stops where it is; the pose stays.
    void Stop();
    bool HasClip(std::string_view name) const { return FindClip(name) != nullptr; }
    const AnimationClip* FindClip(std::string_view name) const;

    // The clip playing, or the one-shot that last played to its end; empty after Stop.
    const std::string& currentClip() const { return m_clip.name; }
    bool isPlaying() const { return m_playing; }
    // Seconds into the current pass.
    float time() const { return m_time; }
    // Passes completed plus the part of the current one; 1 once a one-shot has ended.
    float normalizedTime() const;

    // Takes the pose clips are relative to from the transform as it is now. Done by the first
    // Play; call again after moving an animated object for good.
    void CaptureRestPose();

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void Update(float dt) override;

    // The shared clips. Loading replaces them all; they are loaded at the first lookup otherwise.
    static bool LoadSharedClips(const std::string& relativePath = "ui_clips.json");
    static const AnimationClip* FindSharedClip(std::string_view name);
    static void AddSharedClip(AnimationClip clip);
    static void ClearSharedClips();

private:
    void ApplyPose(float t);
    // Raises the events in (from, to], or [from, to] when `includeFrom`; false when one of them
    // stopped or replaced this clip or switched the player off.
    bool FireEvents(float from, float to, bool includeFrom);
    bool StillCurrent(uint64_t generation) const;

    AnimationClip m_clip; // a copy: shared clips may be reloaded under a playing one
    bool m_playing = false;
    bool m_includeStart = false; // the next window opens at and includes the pass start
    float m_time = 0.0f;
    int m_passes = 0;
    uint64_t m_generation = 0; // bumped by every Play and Stop
    bool m_restCaptured = false;
    Vec2 m_restPosition;
    Vec2 m_restScale{1.0f, 1.0f};
    float m_restRotation = 0.0f;
};

} // namespace kast
