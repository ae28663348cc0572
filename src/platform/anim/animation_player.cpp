/*
 * Runs keyframe clips on a scene object: an Update moves the clip time, writes the sampled pose to
 * the transform and the Widget, then sends the events passed on the way. Clips from the component
 * or the shared file are repaired by Validate first, and Sample relies on that for sorted keys
 * that hold a time. Play works on a copy, found on the component or in one process-wide list read
 * at the first lookup. A handler may call Play or Stop in the middle of an Update, so a generation
 * counter tells the running step that its clip was replaced.
 */
#include "platform/anim/animation_player.h"

#include "platform/content/content.h"
#include "platform/core/fields.h"
#include "platform/core/log.h"
#include "platform/core/scene_object.h"
#include "platform/ui/widget.h"

#include <algorithm>
#include <cmath>

namespace kast {

namespace {
constexpr int kMaxPassesPerUpdate = 64; // a stalled frame catches a fast loop up this far, no further

struct SharedClips {
    std::vector<AnimationClip> clips;
    bool loaded = false;
};

// A function-local static is built at the first call, so code that runs during static
// initialization can use the list too.
SharedClips& Shared() {
    static SharedClips shared;
    return shared;
}

// The file of shared clips, read through the same field walk as clips on a component.
struct ClipFile {
    std::vector<AnimationClip> clips;
    void Describe(Fields& f) { f("clips", clips); }
};

// The sort is stable: keys that share a time keep their order, and that order decides which way
// the value jumps there. It reads element 0, so empty keys must be gone before the call.
void SortByTime(std::vector<std::vector<float>>& keys) {
    std::stable_sort(keys.begin(), keys.end(),
                     [](const std::vector<float>& a, const std::vector<float>& b) { return a[0] < b[0]; });
}
} // namespace

// --- tracks, events, clips ---

void AnimationTrack::Describe(Fields& f) {
    f("property", property, kPropertyNames);
    f("keys", keys);
    f("ease", ease, kEaseNames);
}

float AnimationTrack::Eased(Ease ease, float t) {
    // Only the input is held to 0..1; the result of the back and elastic curves may still leave
    // that range.
    t = mathf::Clamp01(t);
    constexpr float c1 = 1.70158f;
    constexpr float c2 = c1 * 1.525f;
    constexpr float c3 = c1 + 1.0f;
    switch (ease) {
    case Ease::Linear:
        return t;
    case Ease::InQuad:
        return t * t;
    case Ease::OutQuad:
        return 1.0f - (1.0f - t) * (1.0f - t);
    // The two halves mirror each other around (0.5, 0.5): 0.25 gives 0.125 and 0.75 gives 0.875.
    case Ease::InOutQuad:
        return t < 0.5f ? 2.0f * t * t : 1.0f - std::pow(-2.0f * t + 2.0f, 2.0f) * 0.5f;
    case Ease::InCubic:
        return t * t * t;
    case Ease::OutCubic:
        return 1.0f - std::pow(1.0f - t, 3.0f);
    case Ease::InOutCubic:
        return t < 0.5f ? 4.0f * t * t * t : 1.0f - std::pow(-2.0f * t + 2.0f, 3.0f) * 0.5f;
    case Ease::InBack:
        return c3 * t * t * t - c1 * t * t;
    // Runs past the target and comes back: at t = 0.5, u is -0.5 and the result is about 1.088.
    case Ease::OutBack: {
        float u = t - 1.0f;
        return 1.0f + c3 * u * u * u + c1 * u * u;
    }
    case Ease::InOutBack: {
        float u = 2.0f * t;
        return t < 0.5f ? u * u * ((c2 + 1.0f) * u - c2) * 0.5f
                        : ((u - 2.0f) * (u - 2.0f) * ((c2 + 1.0f) * (u - 2.0f) + c2) + 2.0f) * 0.5f;
    }
    case Ease::InSine:
        return 1.0f - std::cos(t * kPi * 0.5f);
    case Ease::OutSine:
        return std::sin(t * kPi * 0.5f);
    case Ease::InOutSine:
        return -(std::cos(kPi * t) - 1.0f) * 0.5f;
    case Ease::OutElastic:
        // The ends are pinned because the formula misses 1 slightly: at t = 1 it would give about
        // 1.0005, and the value would jump when Sample switches to the last key.
        if (t <= 0.0f || t >= 1.0f) {
            return t;
        }
        return std::pow(2.0f, -10.0f * t) * std::sin((10.0f * t - 0.75f) * (2.0f * kPi / 3.0f)) + 1.0f;
    case Ease::OutBounce: {
        constexpr float n = 7.5625f;
        // The multiplier is this divisor squared (2.75 * 2.75 = 7.5625), so the first arc reaches
        // exactly 1 at t = 1 / 2.75. The later arcs dip to 0.75, 0.9375 and 0.984375, and the last
        // one ends on 1.
        constexpr float d = 2.75f;
        if (t < 1.0f / d) {
            return n * t * t;
        }
        if (t < 2.0f / d) {
            t -= 1.5f / d;
            return n * t * t + 0.75f;
        }
        if (t < 2.5f / d) {
            t -= 2.25f / d;
            return n * t * t + 0.9375f;
        }
        t -= 2.625f / d;
        return n * t * t + 0.984375f;
    }
    case Ease::Step:
        // Holds the earlier key's value until the later key's time is reached.
        return t < 1.0f ? 0.0f : 1.0f;
    }
    return t;
}

bool AnimationTrack::Sample(float time, Vec2& out) const {
    // False tells ApplyPose to leave the property alone, rather than set it to zero.
    if (keys.empty()) {
        return false;
    }
    auto value = [](const std::vector<float>& k) {
        float x = k.size() > 1 ? k[1] : 0.0f;
        // A key with one value applies it to both axes, which is how a uniform scale is written.
        return Vec2{x, k.size() > 2 ? k[2] : x};
    };
    if (time <= keys.front()[0]) {
        out = value(keys.front());
        return true;
    }
    if (time >= keys.back()[0]) {
        out = value(keys.back());
        return true;
    }
    // The two tests above leave a time strictly between the first and last key, so this stops
    // inside the list with a key on either side. With keys at 0, 1, 1 and 2, time 1 still ends on
    // the first of the twins, and any later time starts from the second: an instant jump.
    size_t i = 1;
    while (i < keys.size() && keys[i][0] < time) {
        ++i;
    }
    const std::vector<float>& a = keys[i - 1];
    const std::vector<float>& b = keys[i];
    float span = b[0] - a[0];
    // Keys closer together than 1e-9 s take the later value instead of dividing by almost nothing.
    float t = span > 1e-9f ? (time - a[0]) / span : 1.0f;
    float e = Eased(ease, t);
    Vec2 va = value(a);
    Vec2 vb = value(b);
    out = va + (vb - va) * e;
    return true;
}

void AnimationEvent::Describe(Fields& f) {
    f("time", time);
    f("method", method);
    f("argument", argument);
}

void AnimationClip::Describe(Fields& f) {
    f("name", name);
    f("duration", duration);
    f("loop", loop);
    f("tracks", tracks);
    f("events", events);
}

void AnimationClip::Validate(const std::string& where) {
    // Starts at 0, so a clip whose keys all have negative times cannot end up with a negative
    // duration.
    float last = 0.0f;
    for (size_t t = 0; t < tracks.size(); ++t) {
        AnimationTrack& track = tracks[t];
        // A position key must give both x and y. The other properties need one value, and a scale
        // key may carry a second.
        size_t needed = track.property == AnimationTrack::Property::Position ? 3 : 2;
        size_t before = track.keys.size();
        // Must come before the sort and the look at the last key, both of which read element 0.
        // Non-finite numbers go too, as a NaN time would break the ordering that the sort needs.
        std::erase_if(track.keys, [&](const std::vector<float>& k) {
            return k.size() < needed ||
                   !std::all_of(k.begin(), k.end(), [](float v) { return std::isfinite(v); });
        });
        if (track.keys.size() != before) {
            log::Warning(where, ": clip '", name, "' track ", t, ": ", before - track.keys.size(),
                         " key(s) dropped (a key is [time, value]", needed == 3 ? ", [time, x, y]" : "", ")");
        }
        if (!std::is_sorted(track.keys.begin(), track.keys.end(),
                            [](const auto& a, const auto& b) { return a[0] < b[0]; })) {
            log::Warning(where, ": clip '", name, "' track ", t, ": keys out of time order, sorted");
            SortByTime(track.keys);
        }
        if (!track.keys.empty()) {
            last = std::max(last, track.keys.back()[0]);
        }
    }
    std::erase_if(events, [&](const AnimationEvent& e) {
        if (e.method.empty() || !std::isfinite(e.time)) {
            log::Warning(where, ": clip '", name, "': an event without a method or time is dropped");
            return true;
        }
        return false;
    });
    std::stable_sort(events.begin(), events.end(),
                     [](const AnimationEvent& a, const AnimationEvent& b) { return a.time < b.time; });
    for (const AnimationEvent& e : events) {
        last = std::max(last, e.time);
    }
    // A valid duration is kept even when keys lie beyond it. Otherwise, with the last key at 0.3 s
    // and an event at 0.5 s, the clip lasts 0.5 s; with nothing later than 0 it gets length 0 and
    // ends on its first Update.
    if (!std::isfinite(duration) || duration <= 0.0f) {
        if (last > 0.0f) {
            log::Warning(where, ": clip '", name, "' has no duration; it lasts to its last key or event, ",
                         last, " s");
        }
        duration = last;
    }
    for (const AnimationEvent& e : events) {
        if (e.time < 0.0f || e.time > duration) {
            log::Warning(where, ": clip '", name, "': event '", e.method, "' at ", e.time,
                         " s lies outside the clip and never fires");
        }
    }
}

// --- the shared clips ---

bool AnimationPlayer::LoadSharedClips(const std::string& relativePath) {
    SharedClips& shared = Shared();
    // Set before the read, so a failed load is not tried again at each lookup; ClearSharedClips
    // allows another try.
    shared.loaded = true;
    shared.clips.clear();
    ContentErrors errors;
    const Json* json = Content::LoadJson(relativePath, &errors);
    if (json == nullptr) {
        for (const ContentError& e : errors) {
            log::Error(e.ToString());
        }
        return false;
    }
    ClipFile file;
    ReadContext ctx;
    ctx.file = relativePath;
    ctx.errors = &errors;
    JsonReader reader(*json, ctx);
    file.Describe(reader);
    reader.CheckUnknown({});
    for (const ContentError& e : errors) {
        log::Error(e.ToString());
    }
    // Clips that could be read are kept even when the reader reported errors; the false result
    // then says that something was wrong, not that nothing was loaded.
    for (AnimationClip& clip : file.clips) {
        if (clip.name.empty()) {
            log::Warning(relativePath, ": a clip without a name is skipped");
            continue;
        }
        clip.Validate(relativePath);
        AddSharedClip(std::move(clip));
    }
    return errors.empty();
}

// The pointer leads into the shared vector, so adding, loading or clearing clips can invalidate
// it. Copy the clip to keep it, as Play does.
const AnimationClip* AnimationPlayer::FindSharedClip(std::string_view name) {
    SharedClips& shared = Shared();
    if (!shared.loaded) {
        LoadSharedClips();
    }
    for (const AnimationClip& c : shared.clips) {
        if (c.name == name) {
            return &c;
        }
    }
    return nullptr;
}

// A clip with a known name replaces the old one in place, so of two equal names in the file the
// later wins. The clip is stored as given; LoadSharedClips validates its clips before this call.
void AnimationPlayer::AddSharedClip(AnimationClip clip) {
    SharedClips& shared = Shared();
    for (AnimationClip& c : shared.clips) {
        if (c.name == clip.name) {
            c = std::move(clip);
            return;
        }
    }
    shared.clips.push_back(std::move(clip));
}

void AnimationPlayer::ClearSharedClips() {
    Shared().clips.clear();
    Shared().loaded = false;
}

// --- the player ---

void AnimationPlayer::Describe(Fields& f) {
    f("clips", clips);
    f("playOnEnable", playOnEnable);
    f("speed", speed);
}

void AnimationPlayer::Awake() {
    for (AnimationClip& clip : clips) {
        clip.Validate("object '" + gameObject().name + "'");
    }
}

void AnimationPlayer::OnEnable() {
    if (!playOnEnable.empty()) {
        Play(playOnEnable);
    }
}

// Leaves the clip and its time in place, so currentClip and time still answer. The new generation
// ends an event loop whose handler switched the player off.
void AnimationPlayer::OnDisable() {
    if (m_playing) {
        m_playing = false;
        ++m_generation;
    }
}

// The first match on the component wins, so an object can override a shared clip by using its
// name.
const AnimationClip* AnimationPlayer::FindClip(std::string_view name) const {
    for (const AnimationClip& c : clips) {
        if (c.name == name) {
            return &c;
        }
    }
    return FindSharedClip(name);
}

// Reads the transform as it stands, animation included: taken while a clip holds scale 1.2, the
// rest scale becomes 1.2 and the same key then shows 1.44.
void AnimationPlayer::CaptureRestPose() {
    m_restCaptured = true;
    m_restPosition = transform().localPosition();
    m_restScale = transform().localScale();
    m_restRotation = transform().localRotation();
}

void AnimationPlayer::Play(const std::string& name) {
    const AnimationClip* clip = FindClip(name);
    if (clip == nullptr) {
        log::Warning("object '", gameObject().name, "': no animation clip '", name, "'");
        return;
    }
    // Captured once, not at every Play; otherwise a clip that starts while another has moved the
    // object would build on that pose and drift.
    if (!m_restCaptured) {
        CaptureRestPose();
    }
    m_clip = *clip;
    m_playing = true;
    m_includeStart = true;
    m_time = 0.0f;
    m_passes = 0;
    ++m_generation;
    ApplyPose(0.0f);
}

void AnimationPlayer::Stop() {
    m_playing = false;
    m_clip = AnimationClip{};
    m_time = 0.0f;
    m_passes = 0;
    ++m_generation;
}

float AnimationPlayer::normalizedTime() const {
    if (m_clip.duration <= 0.0f) {
        // A clip without length counts as finished, while the empty clip left by Stop reads 0.
        return m_clip.name.empty() ? 0.0f : 1.0f;
    }
    return static_cast<float>(m_passes) + m_time / m_clip.duration;
}

void AnimationPlayer::ApplyPose(float t) {
    Transform& tr = transform();
    // Transform values are worked out from the rest pose, not from the last frame, so nothing
    // accumulates. Of two tracks for one property, the later one wins.
    for (const AnimationTrack& track : m_clip.tracks) {
        Vec2 v;
        if (!track.Sample(t, v)) {
            continue;
        }
        switch (track.property) {
        case AnimationTrack::Property::Scale:
            tr.SetLocalScale({m_restScale.x * v.x, m_restScale.y * v.y});
            break;
        case AnimationTrack::Property::Position:
            tr.SetLocalPosition(m_restPosition + v);
            break;
        case AnimationTrack::Property::Rotation:
            tr.SetLocalRotation(m_restRotation + v.x);
            break;
        case AnimationTrack::Property::Alpha:
            if (auto* w = GetComponent<Widget>()) {
                w->alpha = mathf::Clamp01(v.x);
            }
            break;
        }
    }
}

bool AnimationPlayer::StillCurrent(uint64_t generation) const {
    return m_generation == generation && m_playing && isActiveAndEnabled();
}

bool AnimationPlayer::FireEvents(float from, float to, bool includeFrom) {
    const uint64_t generation = m_generation;
    // Copies: a handler may Play another clip, which replaces m_clip.
    const std::vector<AnimationEvent> events = m_clip.events;
    const std::string clipName = m_clip.name;
    for (const AnimationEvent& e : events) {
        // A window leaves out its start because the previous one ended there and already fired it;
        // only the start of a pass is included.
        bool inWindow = (includeFrom ? e.time >= from : e.time > from) && e.time <= to;
        if (!inWindow) {
            continue;
        }
        SceneObject& owner = gameObject();
        int taken =
            e.argument.empty() ? owner.SendMessage(e.method) : owner.SendMessage(e.method, e.argument);
        if (taken == 0) {
            log::Warning("object '", owner.name, "': clip '", clipName, "' event '", e.method,
                         "' found no component with that method");
        }
        // Later events of the old clip must not fire once a handler has replaced or stopped it,
        // and Update must not touch the time of the new one.
        if (!StillCurrent(generation)) {
            return false;
        }
    }
    return true;
}

void AnimationPlayer::Update(float dt) {
    if (!m_playing) {
        return;
    }
    const float step = dt * std::max(0.0f, speed);
    const float duration = m_clip.duration;
    const uint64_t generation = m_generation;
    // A loop without length goes this way as well: in the loop below, subtracting a duration of 0
    // would bring the end no nearer.
    if (!m_clip.loop || duration <= 0.0f) {
        float end = std::min(duration, m_time + step);
        bool finished = end >= duration;
        float from = m_time;
        bool includeFrom = m_includeStart;
        // The state is stored before the events go out. A handler that calls Play resets the time
        // and the start flag, and writing them afterwards would spoil the new clip.
        m_time = end;
        m_includeStart = false;
        ApplyPose(end);
        if (!FireEvents(from, end, includeFrom)) {
            return;
        }
        if (finished && StillCurrent(generation)) {
            m_playing = false; // the last pose stays; the clip stays current
        }
        return;
    }
    float from = m_time;
    float end = m_time + step;
    bool includeFrom = m_includeStart;
    m_includeStart = false;
    int passes = 0;
    while (end >= duration && passes < kMaxPassesPerUpdate) {
        // Finish this pass (an event at the very end included), then start the next one at 0.
        m_time = duration;
        ApplyPose(duration);
        if (!FireEvents(from, duration, includeFrom)) {
            return;
        }
        // With a duration of 1 s, a time of 0.9 and a step of 0.3, the pass is finished at 1 and
        // about 0.2 s carries into the next. When the step ends exactly on the boundary, the
        // remainder is 0 and the events at time 0 fire now, not again in the next Update.
        end -= duration;
        from = 0.0f;
        includeFrom = true;
        ++m_passes;
        ++passes;
    }
    // Matters only when the pass limit was reached: the time still owed beyond one pass is
    // dropped, and the clip rests at the end of the current pass until the next Update.
    end = std::min(end, duration);
    m_time = end;
    ApplyPose(end);
    FireEvents(from, end, includeFrom);
}

} // namespace kast
