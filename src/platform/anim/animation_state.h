#pragma once

#include "platform/anim/skeleton_data.h"

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace kast {

class Skeleton;

// One animation on a track of an AnimationState: playing, queued to follow another, or fading out
// under a newer one. An entry stays valid while it is on its track and until the Update after
// its end callback; do not keep the pointer longer.
class TrackEntry {
public:
    bool loop = false;
    float timeScale = 1.0f;   // on top of the state's; 0 freezes the entry
    float mixDuration = 0.0f; // seconds this entry takes to fade in over what the track showed before

    // "" for an empty animation.
    const std::string& Name() const { return m_animation->name; }
    const SkeletonAnimation& Animation() const { return *m_animation; }
    bool IsEmpty() const;
    int TrackIndex() const { return m_track; }
    // Seconds played (scaled), counting every loop; negative never.
    float TrackTime() const { return m_trackTime; }
    // The time in the animation the pose is taken at: wraps for a loop, stops at the end of a
    // one-shot, which then holds its last pose.
    float AnimationTime() const;
    // Seconds still to wait before it starts (a delayed start on an empty track).
    float Delay() const { return m_delay; }
    float MixTime() const { return m_mixTime; }
    // A one-shot has reached its end; a loop has finished at least one pass.
    bool IsComplete() const { return m_completions > 0; }
    TrackEntry* MixingFrom() const { return m_mixingFrom.get(); }
    TrackEntry* Next() const { return m_next.get(); }

private:
    friend class AnimationState;

    const SkeletonAnimation* m_animation = nullptr;
    int m_track = 0;
    float m_trackTime = 0.0f;
    // Current entry: seconds before it starts. Queued entry: the previous entry's track time at
    // which it takes over.
    float m_delay = 0.0f;
    float m_mixTime = 0.0f;
    std::shared_ptr<TrackEntry> m_mixingFrom;
    std::shared_ptr<TrackEntry> m_next;
    // Event bookkeeping: the loop pass under way and the first event of it not yet fired.
    long long m_pass = 0;
    size_t m_nextEvent = 0;
    int m_completions = 0;
    bool m_updated = false; // has seen an Update while current
    bool m_stale = false;   // replaced by a callback: its remaining callbacks of this update are dropped
    bool m_ended = false;
};

// Plays a skeleton's animations on numbered tracks and poses the skeleton from them. Track 0 carries
// the body; a higher track overrides the bones and slots its animation keys (a blink on track 1
// over a walk on track 0) and leaves the rest to the tracks below. A new animation on a track
// fades in over the old one for the mix time (per pair, else `defaultMix`).
//
// Callbacks run inside Update and inside the calls that change tracks, after the state is
// consistent, so they may set animations themselves: changes made from a callback take effect at
// once, and the callbacks still pending for an entry replaced that way are dropped (except its end).
class AnimationState {
public:
    using EntryListener = std::function<void(TrackEntry&)>;
    using EventListener = std::function<void(TrackEntry&, const SkeletonEvent&)>;
    using ListenerId = int;

    // Null data is logged; every animation is then unknown.
    explicit AnimationState(std::shared_ptr<const SkeletonData> data);
    AnimationState(const AnimationState&) = delete;
    AnimationState& operator=(const AnimationState&) = delete;

    float timeScale = 1.0f;  // scales every Update
    float defaultMix = 0.1f; // seconds, between animations with no mix of their own

    // Mix time from animation `from` to animation `to`, by name.
    void SetMix(std::string_view from, std::string_view to, float duration);
    float GetMix(const SkeletonAnimation& from, const SkeletonAnimation& to) const;

    // Replaces what plays on `track` (and drops what was queued there). nullptr, with a log line,
    // for an unknown animation or a bad track, leaving the track as it was.
    TrackEntry* SetAnimation(int track, std::string_view name, bool loop);
    // Queues an animation after the last one on `track`. `delay` > 0: it takes over when the one
    // before it has played that many seconds; `delay` <= 0: when the one before it completes (the
    // loop pass under way, for a loop), plus `delay`. On an empty track it starts after `delay`.
    TrackEntry* AddAnimation(int track, std::string_view name, bool loop, float delay);
    // Fades the track's influence out to nothing over `mixDuration` seconds, then clears it.
    TrackEntry* SetEmptyAnimation(int track, float mixDuration);
    TrackEntry* AddEmptyAnimation(int track, float mixDuration, float delay);
    // Stops the track at once, without a fade.
    void ClearTrack(int track);
    void ClearTracks();

    // The entry playing on `track`, nullptr when the track is clear.
    TrackEntry* GetCurrent(int track) const;
    // Name of the animation playing on `track`; "" when clear or emptied.
    std::string_view CurrentName(int track) const;
    int TrackCount() const { return static_cast<int>(m_tracks.size()); }

    // Advances every track by `dt` seconds of game time (times `timeScale`), starts queued
    // entries, ends finished fades, and runs the callbacks that became due, in time order per track.
    void Update(float dt);
    // Poses `skeleton` (made from this state's data): the setup pose, then each track in order.
    // Call Skeleton::UpdateWorldTransform afterwards.
    void Apply(Skeleton& skeleton);

    // Callbacks. Start: an entry begins to play. End: an entry will never be applied again
    // (replaced and faded out, cleared). Complete: a loop ends a pass, a one-shot reaches its end
    // (once). Event: the animation time crosses an event's time, once per pass, however large
    // the step.
    ListenerId AddStartListener(EntryListener listener);
    ListenerId AddEndListener(EntryListener listener);
    ListenerId AddCompleteListener(EntryListener listener);
    ListenerId AddEventListener(EventListener listener);
    void RemoveListener(ListenerId id);

private:
    enum class Kind { Start, End, Complete, Event };
    struct Pending {
        Kind kind;
        std::shared_ptr<TrackEntry> entry;
        const SkeletonEvent* event;
    };
    struct Listener {
        ListenerId id;
        Kind kind;
        EntryListener onEntry;
        EventListener onEvent;
    };
    struct Mix {
        std::string from;
        std::string to;
        float duration;
    };
    struct BonePose {
        float x, y, rotation, scaleX, scaleY;
    };
    struct SlotPose {
        Color color;
        const std::string* attachment; // points into the skeleton data
    };
    struct Pose {
        std::vector<BonePose> bones;
        std::vector<SlotPose> slots;
    };

    std::shared_ptr<const SkeletonData> m_data;
    std::vector<std::shared_ptr<TrackEntry>> m_tracks;
    std::vector<Mix> m_mixes;
    std::vector<Listener> m_listeners;
    ListenerId m_lastListenerId = 0;
    std::vector<Pending> m_pending;
    std::vector<std::shared_ptr<TrackEntry>> m_retired; // ended entries, kept until the next Update
    bool m_draining = false;
    bool m_listenersRemoved = false;
    // Scratch poses for Apply.
    Pose m_below;
    Pose m_chain;
    Pose m_own;
    std::vector<const TrackEntry*> m_chainEntries;

    bool CheckTrack(int track, std::string_view what) const;
    std::shared_ptr<TrackEntry> NewEntry(int track, const SkeletonAnimation& animation, bool loop,
                                         const SkeletonAnimation* previous) const;
    TrackEntry* SetEntry(int track, const SkeletonAnimation& animation, bool loop, const float* mix);
    TrackEntry* AddEntry(int track, const SkeletonAnimation& animation, bool loop, float delay,
                         const float* mix);
    void SetCurrent(int track, const std::shared_ptr<TrackEntry>& entry);
    void EndChain(std::shared_ptr<TrackEntry> entry);
    void UpdateTrack(size_t track, float delta);
    void UpdateMixingFrom(TrackEntry& to, float delta);
    // Moves a current entry to `trackTime`, queueing the events and completions it passes.
    void AdvanceTo(const std::shared_ptr<TrackEntry>& entry, float trackTime);
    void Queue(Kind kind, const std::shared_ptr<TrackEntry>& entry, const SkeletonEvent* event = nullptr);
    void Drain();
    void Dispatch(const Pending& pending);
    ListenerId AddListener(Kind kind, EntryListener onEntry, EventListener onEvent);

    void LoadSetup(Pose& pose) const;
    void EvaluateTrack(const TrackEntry& current);
    void ApplyTimelines(const TrackEntry& entry, Pose& pose) const;
};

} // namespace kast
