/*
 * Plays skeleton animations on numbered tracks and blends them into one pose. Each track holds a
 * current entry, which links forward to the entries queued after it and back to the ones still
 * fading out. Update moves the entries, hands over to queued ones and collects callbacks; Drain
 * delivers these once the tracks have moved, so listeners can change tracks freely. Apply takes no
 * time step: it layers the tracks from the lowest up over the setup pose and writes the result to
 * the skeleton, so it normally follows Update in a frame.
 */
#include "platform/anim/animation_state.h"

#include "platform/anim/skeleton.h"
#include "platform/core/log.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace kast {

namespace {

using Curve = SkeletonAnimation::Curve;

// Also bounds the track vector, which grows to the highest index used.
constexpr int kMaxTracks = 16;
// A step that spans more loop passes than this (a tiny loop, a huge step) fires the callbacks of
// this many and skips the rest.
constexpr int kMaxPassesPerUpdate = 64;

// One shared object whose address is its identity: IsEmpty compares pointers, so a copy of it
// would not count as empty.
const SkeletonAnimation& EmptyAnimation() {
    static const SkeletonAnimation empty;
    return empty;
}

float Shape(Curve curve, float t) {
    switch (curve) {
    case Curve::Stepped:
        // A fraction of 0 holds the earlier key until the next key's time, when KeyAfter moves on
        // to the next pair.
        return 0.0f;
    case Curve::Ease:
        // Starts and ends with no speed: a quarter of the way in time gives 0.15625 of the way in
        // value.
        return t * t * (3.0f - 2.0f * t);
    case Curve::Linear:
        break;
    }
    return t;
}

// Index of the first key after `time`.
template <class Key> size_t KeyAfter(const std::vector<Key>& keys, float time) {
    // Needs keys sorted by time. A key exactly at the time counts as passed: with keys at 0, 0.5
    // and 1, time 0.5 gives 2. A result of 0 means before the first key, and the size means at or
    // after the last.
    return static_cast<size_t>(std::upper_bound(keys.begin(), keys.end(), time,
                                                [](float t, const Key& key) { return t < key.time; }) -
                               keys.begin());
}

// Where between keys `before` and `before + 1` the time lies, shaped by the earlier key's curve.
template <class Key> float Fraction(const std::vector<Key>& keys, size_t after, float time) {
    // Needs 0 < after < keys.size(); both samplers deal with the ends before calling. Two keys at
    // one time give 1, the later key's end, unless the curve is stepped.
    const Key& a = keys[after - 1];
    const Key& b = keys[after];
    float span = b.time - a.time;
    return Shape(a.curve, span > 0.0f ? mathf::Clamp01((time - a.time) / span) : 1.0f);
}

// The keys must not be empty; ApplyTimelines checks that first. Rotation keys go through here as
// plain numbers, so a turn from 0 to 720 runs through two full circles.
Vec2 SampleBone(const std::vector<SkeletonAnimation::BoneKey>& keys, float time) {
    size_t after = KeyAfter(keys, time);
    if (after == 0) {
        return {keys.front().x, keys.front().y};
    }
    if (after == keys.size()) {
        return {keys.back().x, keys.back().y};
    }
    float f = Fraction(keys, after, time);
    const auto& a = keys[after - 1];
    const auto& b = keys[after];
    return {mathf::Lerp(a.x, b.x, f), mathf::Lerp(a.y, b.y, f)};
}

Color SampleColor(const std::vector<SkeletonAnimation::ColorKey>& keys, float time) {
    size_t after = KeyAfter(keys, time);
    if (after == 0) {
        return keys.front().color;
    }
    if (after == keys.size()) {
        return keys.back().color;
    }
    return Color::Lerp(keys[after - 1].color, keys[after].color, Fraction(keys, after, time));
}

// Turns from angle `a` towards `b` the short way round.
float LerpAngle(float a, float b, float t) {
    // The remainder lies within -180..180: from 350 to 10 the difference is 20, not -340, so
    // halfway is 360. The result may leave 0..360. Only fades between entries use this, not the
    // keys within one animation.
    float delta = std::remainder(b - a, 360.0f);
    return a + delta * t;
}

} // namespace

bool TrackEntry::IsEmpty() const {
    return m_animation == &EmptyAnimation();
}

float TrackEntry::AnimationTime() const {
    float duration = m_animation->duration;
    // A length of 0 would make fmod return NaN.
    if (duration <= 0.0f) {
        return 0.0f;
    }
    if (loop) {
        // At an exact multiple of the duration this is 0, so a loop shows its first pose there,
        // not its last.
        return std::fmod(m_trackTime, duration);
    }
    return std::min(m_trackTime, duration);
}

AnimationState::AnimationState(std::shared_ptr<const SkeletonData> data) : m_data(std::move(data)) {
    if (!m_data) {
        log::Error("animation state made without skeleton data");
        // An empty skeleton stands in, so the other methods can use the data without checking for
        // null.
        m_data = std::make_shared<const SkeletonData>();
    }
}

// The pair has a direction: from A to B says nothing about B to A. Entries copy the duration when
// they are made, so a change here does not reach those already playing or queued.
void AnimationState::SetMix(std::string_view from, std::string_view to, float duration) {
    duration = std::max(duration, 0.0f);
    for (Mix& mix : m_mixes) {
        if (mix.from == from && mix.to == to) {
            mix.duration = duration;
            return;
        }
    }
    m_mixes.push_back({std::string(from), std::string(to), duration});
}

float AnimationState::GetMix(const SkeletonAnimation& from, const SkeletonAnimation& to) const {
    for (const Mix& mix : m_mixes) {
        if (mix.from == from.name && mix.to == to.name) {
            return mix.duration;
        }
    }
    return defaultMix;
}

bool AnimationState::CheckTrack(int track, std::string_view what) const {
    if (track < 0 || track >= kMaxTracks) {
        log::Warning("skeleton ", m_data->name, ": ", what, " on track ", track, ", which is not 0..",
                     kMaxTracks - 1);
        return false;
    }
    return true;
}

TrackEntry* AnimationState::SetAnimation(int track, std::string_view name, bool loop) {
    const SkeletonAnimation* animation = m_data->FindAnimation(name);
    if (animation == nullptr) {
        log::Warning("skeleton ", m_data->name, ": no animation \"", name, "\" to set on track ", track);
        return nullptr;
    }
    return SetEntry(track, *animation, loop, nullptr);
}

TrackEntry* AnimationState::AddAnimation(int track, std::string_view name, bool loop, float delay) {
    const SkeletonAnimation* animation = m_data->FindAnimation(name);
    if (animation == nullptr) {
        log::Warning("skeleton ", m_data->name, ": no animation \"", name, "\" to queue on track ", track);
        return nullptr;
    }
    return AddEntry(track, *animation, loop, delay, nullptr);
}

TrackEntry* AnimationState::SetEmptyAnimation(int track, float mixDuration) {
    mixDuration = std::max(mixDuration, 0.0f);
    // The empty entry keys nothing, so fading to it brings back whatever the lower tracks or the
    // setup pose show. Passing the duration by pointer overrides the mix table, and a null pointer
    // there means that the table decides.
    return SetEntry(track, EmptyAnimation(), false, &mixDuration);
}

TrackEntry* AnimationState::AddEmptyAnimation(int track, float mixDuration, float delay) {
    mixDuration = std::max(mixDuration, 0.0f);
    return AddEntry(track, EmptyAnimation(), false, delay, &mixDuration);
}

std::shared_ptr<TrackEntry> AnimationState::NewEntry(int track, const SkeletonAnimation& animation, bool loop,
                                                     const SkeletonAnimation* previous) const {
    auto entry = std::make_shared<TrackEntry>();
    // Only the address is kept. The animation belongs to the skeleton data this state shares
    // ownership of, or is the static empty one.
    entry->m_animation = &animation;
    entry->m_track = track;
    entry->loop = loop;
    // The first entry on a track has nothing to fade from and shows at full strength at once.
    entry->mixDuration = previous != nullptr ? GetMix(*previous, animation) : 0.0f;
    return entry;
}

TrackEntry* AnimationState::SetEntry(int track, const SkeletonAnimation& animation, bool loop,
                                     const float* mix) {
    if (!CheckTrack(track, "an animation")) {
        return nullptr;
    }
    // Growing the vector moves its elements, so this must come before the reference into it is
    // taken.
    if (static_cast<size_t>(track) >= m_tracks.size()) {
        m_tracks.resize(static_cast<size_t>(track) + 1);
    }
    const std::shared_ptr<TrackEntry>& current = m_tracks[static_cast<size_t>(track)];
    if (current) {
        current->m_next = nullptr; // queued entries never started: nothing to tell anyone
    }
    // Must precede SetCurrent: `current` refers to the track's own slot, which holds the new entry
    // afterwards, and the mix has to be looked up from the old animation.
    auto entry = NewEntry(track, animation, loop, current ? current->m_animation : nullptr);
    if (mix != nullptr) {
        entry->mixDuration = *mix;
    }
    SetCurrent(track, entry);
    Drain();
    // A listener run by Drain may already have replaced the entry. The pointer still holds then,
    // because an entry that has ended is kept in m_retired until the next Update outside a
    // callback.
    return entry.get();
}

TrackEntry* AnimationState::AddEntry(int track, const SkeletonAnimation& animation, bool loop, float delay,
                                     const float* mix) {
    if (!CheckTrack(track, "an animation")) {
        return nullptr;
    }
    if (static_cast<size_t>(track) >= m_tracks.size()) {
        m_tracks.resize(static_cast<size_t>(track) + 1);
    }
    TrackEntry* last = m_tracks[static_cast<size_t>(track)].get();
    if (last == nullptr) {
        auto entry = NewEntry(track, animation, loop, nullptr);
        if (mix != nullptr) {
            entry->mixDuration = *mix;
        }
        // On an idle track the delay is a countdown that UpdateTrack runs down. The entry is
        // current and raises its Start now, but Apply skips it until the countdown is over.
        entry->m_delay = std::max(delay, 0.0f);
        SetCurrent(track, entry);
        Drain();
        return entry.get();
    }
    // The new entry goes behind the last one queued, and its mix and delay are worked out against
    // that one, not against the one playing.
    while (last->m_next) {
        last = last->m_next.get();
    }
    auto entry = NewEntry(track, animation, loop, last->m_animation);
    if (mix != nullptr) {
        entry->mixDuration = *mix;
    }
    if (delay <= 0.0f) {
        // When the one before completes: its loop pass under way, its end, or its fade.
        float duration = last->m_animation->duration;
        float complete = last->m_trackTime;
        if (last->IsEmpty()) {
            complete = last->mixDuration;
        } else if (duration > 0.0f) {
            // A loop 5 s into a 2 s animation completes its pass at 2 * (1 + 2) = 6. A one-shot
            // past its end uses the present time, so the next entry starts at once.
            complete = last->loop ? duration * (1.0f + std::floor(last->m_trackTime / duration))
                                  : std::max(duration, last->m_trackTime);
        }
        // A delay of 0 or less counts back from that point: with completion at 6, a delay of -0.5
        // starts the entry at 5.5, which leaves room for a fade before the end.
        delay = std::max(complete + delay, 0.0f);
    }
    // For a queued entry the delay is a point on the previous entry's track time, not a countdown;
    // UpdateTrack compares the two.
    entry->m_delay = delay;
    last->m_next = entry;
    return entry.get();
}

void AnimationState::SetCurrent(int track, const std::shared_ptr<TrackEntry>& entry) {
    std::shared_ptr<TrackEntry> old = std::move(m_tracks[static_cast<size_t>(track)]);
    m_tracks[static_cast<size_t>(track)] = entry;
    entry->m_mixingFrom = nullptr;
    if (old) {
        // Cuts the old entry off from the queue, as it may live on for a while as a fading entry.
        old->m_next = nullptr;
        if (m_draining) {
            // A listener is changing the track, so the Complete and Event callbacks still waiting
            // for the old entry are dropped. In an ordinary handover they stay, and the old
            // entry's completion is still reported.
            old->m_stale = true;
        }
        if (!old->m_updated) {
            // Never shown: the new entry fades in over whatever the old one was fading in over.
            entry->m_mixingFrom = std::move(old->m_mixingFrom);
            Queue(Kind::End, old);
        } else if (entry->mixDuration > 0.0f && old->m_delay <= 0.0f) {
            // The old entry stays alive under the new one, and its End waits until the fade is
            // over.
            entry->m_mixingFrom = std::move(old);
        } else {
            EndChain(std::move(old));
        }
    }
    Queue(Kind::Start, entry);
}

// Ends an entry and the older ones still fading beneath it, newest first. The End is queued before
// the link is taken, so that m_retired holds the entry by then.
void AnimationState::EndChain(std::shared_ptr<TrackEntry> entry) {
    while (entry) {
        Queue(Kind::End, entry);
        entry = std::move(entry->m_mixingFrom);
    }
}

void AnimationState::ClearTrack(int track) {
    if (track < 0 || static_cast<size_t>(track) >= m_tracks.size() || !m_tracks[static_cast<size_t>(track)]) {
        return;
    }
    // The slot is emptied before the callbacks run, so a listener sees an idle track and may set a
    // new animation on it. There is no fade: the next Apply shows what lies below.
    std::shared_ptr<TrackEntry> current = std::move(m_tracks[static_cast<size_t>(track)]);
    current->m_next = nullptr;
    if (m_draining) {
        current->m_stale = true;
    }
    EndChain(std::move(current));
    Drain();
}

void AnimationState::ClearTracks() {
    // The size is read again at each turn because ClearTrack runs listeners, which may add tracks.
    for (size_t track = 0; track < m_tracks.size(); ++track) {
        ClearTrack(static_cast<int>(track));
    }
}

// The pointer may be an entry still waiting out its delay. It is not owned by the caller.
TrackEntry* AnimationState::GetCurrent(int track) const {
    if (track < 0 || static_cast<size_t>(track) >= m_tracks.size()) {
        return nullptr;
    }
    return m_tracks[static_cast<size_t>(track)].get();
}

std::string_view AnimationState::CurrentName(int track) const {
    const TrackEntry* entry = GetCurrent(track);
    return entry == nullptr ? std::string_view() : std::string_view(entry->Name());
}

void AnimationState::Update(float dt) {
    if (!(dt > 0.0f)) {
        dt = 0.0f; // also NaN
    }
    // Retired entries live until here so that pointers handed out earlier last the frame. In an
    // Update called from a listener they must stay, as the outer callback may still be using one.
    if (!m_draining) {
        m_retired.clear();
    }
    float delta = dt * std::max(timeScale, 0.0f);
    for (size_t track = 0; track < m_tracks.size(); ++track) {
        if (m_tracks[track]) {
            UpdateTrack(track, delta);
        }
    }
    Drain();
}

void AnimationState::UpdateTrack(size_t track, float delta) {
    // A copy, so the entry lives on when the handover or the end of a fade below takes it off the
    // track.
    std::shared_ptr<TrackEntry> current = m_tracks[track];
    float scale = std::max(current->timeScale, 0.0f);
    float step = delta * scale;
    if (current->m_delay > 0.0f) {
        current->m_delay -= step;
        if (current->m_delay > 0.0f) {
            return;
        }
        // What is left after the delay moves the animation: a delay of 0.1 and a step of 0.25
        // start it 0.15 s in.
        step = -current->m_delay;
        current->m_delay = 0.0f;
    }
    current->m_updated = true;
    // Hand over to queued entries whose start falls within this step.
    while (current->m_next && current->m_trackTime + step >= current->m_next->m_delay) {
        // This must be a copy: SetCurrent clears the old entry's m_next, and a reference to that
        // would turn null halfway through.
        std::shared_ptr<TrackEntry> next = current->m_next;
        // A start time that already lies behind hands over now; the current entry does not move
        // back.
        float handOver = std::max(next->m_delay, current->m_trackTime);
        float used = handOver - current->m_trackTime;
        AdvanceTo(current, handOver); // exactly, so a one-shot ending there completes first
        // The two entries may run at different speeds, so the rest is turned back into unscaled
        // time before the next one's scale is applied. At speed 0 there is nothing to divide.
        float leftover = scale > 0.0f ? (step - used) / scale : 0.0f; // back in state seconds
        // The value was a time on the previous entry. Left in place, it would be taken for a
        // countdown and hold the entry back a second time.
        next->m_delay = 0.0f;
        SetCurrent(static_cast<int>(track), next);
        current = next;
        current->m_updated = true;
        scale = std::max(current->timeScale, 0.0f);
        step = leftover * scale;
    }
    AdvanceTo(current, current->m_trackTime + step);
    UpdateMixingFrom(*current, delta);
    // An empty entry with something queued stays, as it is the clock the next entry waits on.
    if (current->IsEmpty() && !current->m_mixingFrom && !current->m_next) {
        // Faded out completely: the track has nothing left to show.
        m_tracks[track] = nullptr;
        Queue(Kind::End, current);
    }
}

void AnimationState::UpdateMixingFrom(TrackEntry& to, float delta) {
    TrackEntry* from = to.m_mixingFrom.get();
    if (from == nullptr) {
        return;
    }
    // The oldest entries go first, so that a fade ending at this level finds the ones below
    // already moved.
    UpdateMixingFrom(*from, delta);
    // A fading entry keeps moving so its pose does not freeze, but it raises no more callbacks.
    from->m_trackTime += delta * std::max(from->timeScale, 0.0f);
    // The fade runs on the state's time; an entry's own timeScale changes how fast its pose moves,
    // not how fast it fades.
    to.m_mixTime += delta;
    if (to.m_mixTime >= to.mixDuration) {
        // At full strength the newer entry covers all the older ones, so the whole chain ends,
        // including fades further down that were not finished.
        EndChain(std::move(to.m_mixingFrom));
    }
}

void AnimationState::AdvanceTo(const std::shared_ptr<TrackEntry>& entry, float trackTime) {
    TrackEntry& e = *entry;
    bool moved = trackTime > e.m_trackTime;
    e.m_trackTime = trackTime;
    // Empty entries keep time for the queue but raise neither Event nor Complete.
    if (e.IsEmpty()) {
        return;
    }
    const std::vector<SkeletonEvent>& events = e.m_animation->events;
    double duration = e.m_animation->duration;
    double time = e.m_trackTime;
    auto fireUpTo = [&](double localTime) {
        // m_nextEvent is a cursor into events sorted by time, so an event fires once per pass
        // however the steps fall. One at time 0 fires on the first step.
        while (e.m_nextEvent < events.size() && events[e.m_nextEvent].time <= localTime) {
            Queue(Kind::Event, entry, &events[e.m_nextEvent]);
            ++e.m_nextEvent;
        }
    };
    if (!e.loop) {
        fireUpTo(std::min(time, duration));
        // Time goes on counting after the end, so the completion count keeps a one-shot from
        // reporting it on every step.
        if (e.m_completions == 0 && time >= duration) {
            ++e.m_completions;
            Queue(Kind::Complete, entry);
        }
        return;
    }
    if (duration <= 0.0) {
        // A loop of no length completes a pass on every step that moves it.
        if (moved || e.m_completions == 0) {
            e.m_nextEvent = 0;
            fireUpTo(0.0);
            ++e.m_completions;
            Queue(Kind::Complete, entry);
        }
        return;
    }
    // At 5 s into a 2 s loop this is pass 2. Coming from pass 0, the loop below fires the rest of
    // two passes with a Complete each, and the events up to 1 s of the third follow.
    auto lastPass = static_cast<long long>(std::floor(time / duration));
    for (int passes = 0; passes < kMaxPassesPerUpdate && e.m_pass < lastPass; ++passes) {
        fireUpTo(duration);
        ++e.m_completions;
        Queue(Kind::Complete, entry);
        ++e.m_pass;
        e.m_nextEvent = 0;
    }
    // Rounding could leave a tiny negative remainder, which would hold back the events at time 0.
    double local = std::max(time - static_cast<double>(lastPass) * duration, 0.0);
    if (e.m_pass < lastPass) {
        // Skipped passes: resume in the last one without replaying what lies behind.
        e.m_pass = lastPass;
        e.m_nextEvent = 0;
        while (e.m_nextEvent < events.size() && events[e.m_nextEvent].time <= local) {
            ++e.m_nextEvent;
        }
        return;
    }
    fireUpTo(local);
}

void AnimationState::Queue(Kind kind, const std::shared_ptr<TrackEntry>& entry, const SkeletonEvent* event) {
    if (kind == Kind::End) {
        // An entry can be reached more than once on its way out, but End is reported once and the
        // entry retired once.
        if (entry->m_ended) {
            return;
        }
        entry->m_ended = true;
        m_retired.push_back(entry);
    }
    // Holding the entry here keeps it alive until its callback has run, even if the track has
    // moved on.
    m_pending.push_back({kind, entry, event});
}

void AnimationState::Drain() {
    if (m_draining) {
        return; // the outer drain reaches what callbacks queue
    }
    m_draining = true;
    // The size is read at each turn, so callbacks queued by a listener are delivered in this same
    // run, after the ones already waiting.
    for (size_t i = 0; i < m_pending.size(); ++i) { // NOLINT(modernize-loop-convert): it grows meanwhile
        Pending pending = m_pending[i];             // callbacks may queue more and move the storage
        // Checked at delivery, not when queued, since an earlier listener in this run may have
        // replaced the entry. Start and End still go out.
        if (pending.entry->m_stale && (pending.kind == Kind::Complete || pending.kind == Kind::Event)) {
            continue;
        }
        Dispatch(pending);
    }
    m_pending.clear();
    m_draining = false;
    // Erasing has to wait until here, as it would shift the elements under the index loop in
    // Dispatch.
    if (m_listenersRemoved) {
        std::erase_if(m_listeners, [](const Listener& listener) { return listener.id == 0; });
        m_listenersRemoved = false;
    }
}

void AnimationState::Dispatch(const Pending& pending) {
    // By index, on a copy: a listener may add or remove listeners.
    for (size_t i = 0; i < m_listeners.size(); ++i) { // NOLINT(modernize-loop-convert)
        if (m_listeners[i].id == 0 || m_listeners[i].kind != pending.kind) {
            continue;
        }
        if (pending.kind == Kind::Event) {
            // The copy keeps the callable alive while it runs, should the listener add another and
            // make the vector move its storage. A listener added for the same kind during the loop
            // is reached in this pass too.
            EventListener listener = m_listeners[i].onEvent;
            listener(*pending.entry, *pending.event);
        } else {
            EntryListener listener = m_listeners[i].onEntry;
            listener(*pending.entry);
        }
    }
}

AnimationState::ListenerId AnimationState::AddListener(Kind kind, EntryListener onEntry,
                                                       EventListener onEvent) {
    if (!onEntry && !onEvent) {
        // 0 serves as the id for no listener, and RemoveListener ignores it.
        return 0;
    }
    m_listeners.push_back({++m_lastListenerId, kind, std::move(onEntry), std::move(onEvent)});
    return m_lastListenerId;
}

AnimationState::ListenerId AnimationState::AddStartListener(EntryListener listener) {
    return AddListener(Kind::Start, std::move(listener), nullptr);
}

AnimationState::ListenerId AnimationState::AddEndListener(EntryListener listener) {
    return AddListener(Kind::End, std::move(listener), nullptr);
}

AnimationState::ListenerId AnimationState::AddCompleteListener(EntryListener listener) {
    return AddListener(Kind::Complete, std::move(listener), nullptr);
}

AnimationState::ListenerId AnimationState::AddEventListener(EventListener listener) {
    return AddListener(Kind::Event, nullptr, std::move(listener));
}

void AnimationState::RemoveListener(ListenerId id) {
    for (Listener& listener : m_listeners) {
        if (id != 0 && listener.id == id) {
            // Setting the id to 0 silences the listener at once, even for the callback now being
            // delivered; the element itself goes when no delivery is running.
            listener.id = 0;
            m_listenersRemoved = true;
        }
    }
    if (!m_draining && m_listenersRemoved) {
        std::erase_if(m_listeners, [](const Listener& listener) { return listener.id == 0; });
        m_listenersRemoved = false;
    }
}

void AnimationState::LoadSetup(Pose& pose) const {
    // Every element is written below, so the buffer can be reused from frame to frame without old
    // values showing.
    pose.bones.resize(m_data->bones.size());
    for (size_t i = 0; i < pose.bones.size(); ++i) {
        const BoneData& bone = m_data->bones[i];
        pose.bones[i] = {bone.x, bone.y, bone.rotation, bone.scaleX, bone.scaleY};
    }
    pose.slots.resize(m_data->slots.size());
    for (size_t i = 0; i < pose.slots.size(); ++i) {
        // The attachment is a pointer to the name in the skeleton data, which saves copying
        // strings; it holds as long as m_data does.
        pose.slots[i] = {m_data->slots[i].color, &m_data->slots[i].attachment};
    }
}

// Overwrites only the channels the animation keys and leaves the rest of the pose as the lower
// tracks made it. Bone and slot indices must fit the data of this skeleton.
void AnimationState::ApplyTimelines(const TrackEntry& entry, Pose& pose) const {
    const SkeletonAnimation& animation = *entry.m_animation;
    float time = entry.AnimationTime();
    for (const auto& timeline : animation.bones) {
        const BoneData& setup = m_data->bones[static_cast<size_t>(timeline.bone)];
        BonePose& bone = pose.bones[static_cast<size_t>(timeline.bone)];
        if (!timeline.rotate.empty()) {
            // Keys are relative to the setup pose, not to the pose passed in: with a setup
            // rotation of 30 and a key of 15, the bone stands at 45 whatever a lower track shows.
            bone.rotation = setup.rotation + SampleBone(timeline.rotate, time).x;
        }
        if (!timeline.translate.empty()) {
            Vec2 offset = SampleBone(timeline.translate, time);
            bone.x = setup.x + offset.x;
            bone.y = setup.y + offset.y;
        }
        if (!timeline.scale.empty()) {
            Vec2 factor = SampleBone(timeline.scale, time);
            bone.scaleX = setup.scaleX * factor.x;
            bone.scaleY = setup.scaleY * factor.y;
        }
    }
    for (const auto& timeline : animation.slots) {
        SlotPose& slot = pose.slots[static_cast<size_t>(timeline.slot)];
        if (!timeline.color.empty()) {
            // Unlike the bone channels, a color key is the final value and does not combine with
            // the setup color.
            slot.color = SampleColor(timeline.color, time);
        }
        // Before its first key an attachment timeline leaves the slot as it was.
        size_t after = KeyAfter(timeline.attachment, time);
        if (after > 0) {
            slot.attachment = &timeline.attachment[after - 1].name;
        }
    }
}

void AnimationState::EvaluateTrack(const TrackEntry& current) {
    // m_below holds what the tracks below show; the result goes to m_chain.
    m_chainEntries.clear();
    for (const TrackEntry* e = &current; e != nullptr; e = e->m_mixingFrom.get()) {
        m_chainEntries.push_back(e);
    }
    m_chain = m_below;
    // The last in the list is the oldest entry; it has nothing to fade over and is applied in
    // full.
    ApplyTimelines(*m_chainEntries.back(), m_chain);
    // Newer entries fade in over the older ones; what a newer one does not key fades back to
    // what lies below, so nothing an older animation keyed is left behind.
    for (size_t i = m_chainEntries.size() - 1; i-- > 0;) {
        const TrackEntry& entry = *m_chainEntries[i];
        // Each entry starts from the lower tracks afresh. If the old animation holds x at 10, the
        // new one does not key x and below it is 0, then a quarter into the fade x is 7.5.
        m_own = m_below;
        ApplyTimelines(entry, m_own);
        float t = entry.mixDuration > 0.0f ? mathf::Clamp01(entry.m_mixTime / entry.mixDuration) : 1.0f;
        for (size_t b = 0; b < m_chain.bones.size(); ++b) {
            BonePose& out = m_chain.bones[b];
            const BonePose& in = m_own.bones[b];
            out.x = mathf::Lerp(out.x, in.x, t);
            out.y = mathf::Lerp(out.y, in.y, t);
            out.rotation = LerpAngle(out.rotation, in.rotation, t);
            out.scaleX = mathf::Lerp(out.scaleX, in.scaleX, t);
            out.scaleY = mathf::Lerp(out.scaleY, in.scaleY, t);
        }
        for (size_t s = 0; s < m_chain.slots.size(); ++s) {
            m_chain.slots[s].color = Color::Lerp(m_chain.slots[s].color, m_own.slots[s].color, t);
            // An attachment cannot fade: the newest entry decides from the start of its mix.
            m_chain.slots[s].attachment = m_own.slots[s].attachment;
        }
    }
}

void AnimationState::Apply(Skeleton& skeleton) {
    // Compares addresses: the pose is indexed by the bones and slots of this very data object, so
    // even equal data loaded twice is refused.
    if (&skeleton.Data() != m_data.get()) {
        log::Warning("skeleton ", skeleton.Data().name,
                     ": posed by the animation state of another skeleton (", m_data->name, "); ignored");
        return;
    }
    LoadSetup(m_below);
    for (const auto& current : m_tracks) {
        if (!current || current->m_delay > 0.0f) {
            continue;
        }
        EvaluateTrack(*current);
        // The result becomes the base for the next track without a copy. The old base, now in
        // m_chain, is overwritten at the start of the next EvaluateTrack.
        std::swap(m_below, m_chain);
    }
    // With no track showing, m_below is still the setup pose, so the skeleton returns to it.
    std::vector<Bone>& bones = skeleton.Bones();
    for (size_t i = 0; i < bones.size(); ++i) {
        const BonePose& pose = m_below.bones[i];
        bones[i].x = pose.x;
        bones[i].y = pose.y;
        bones[i].rotation = pose.rotation;
        bones[i].scaleX = pose.scaleX;
        bones[i].scaleY = pose.scaleY;
    }
    std::vector<Slot>& slots = skeleton.Slots();
    for (size_t i = 0; i < slots.size(); ++i) {
        slots[i].color = m_below.slots[i].color;
        skeleton.SetAttachment(static_cast<int>(i), *m_below.slots[i].attachment);
    }
}

} // namespace kast
