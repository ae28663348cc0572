/*
 * Emits, moves and draws the particles of one effect. Settings start from a named preset in
 * effects.json and are then overridden by the component's own fields. Play starts a cycle, Update
 * moves the living particles and emits the ones now due, and Draw turns what is left into
 * triangles or sprites. All of them share m_particles, whose positions are either relative to the
 * object or in the world, so whatever reads a position must first ask which.
 */
#include "platform/render/particle_effect.h"

#include "platform/content/content.h"
#include "platform/core/fields.h"
#include "platform/core/log.h"
#include "platform/core/random.h"
#include "platform/core/scene_object.h"
#include "platform/render/camera.h"
#include "platform/render/renderer.h"
#include "platform/render/shape_paths.h"
#include "platform/render/sprite_library.h"

#include <algorithm>
#include <cmath>

namespace kast {

namespace {

constexpr const char* kPresetFile = "effects.json";
constexpr float kGravity = 9.81f;

// Unit outlines, one unit across, centred on the origin, y up.
const std::vector<Vec2>& UnitStar() {
    // Built on the first call and kept, so callers may hold the reference.
    static const std::vector<Vec2> star = [] {
        std::vector<Vec2> p;
        for (int i = 0; i < 10; ++i) {
            // Tips at radius 0.5 alternate with notches at 0.21, a step of 36 degrees apart: i = 0
            // is the tip at 90 degrees, straight up, and i = 1 the notch at 126.
            float r = (i % 2 == 0) ? 0.5f : 0.21f;
            float a = (90.0f + 36.0f * static_cast<float>(i)) * kDeg2Rad;
            p.push_back({std::cos(a) * r, std::sin(a) * r});
        }
        return p;
    }();
    return star;
}

const std::vector<Vec2>& UnitHeart() {
    static const std::vector<Vec2> heart = [] {
        std::vector<Vec2> p;
        constexpr int kSteps = 28;
        for (int i = 0; i < kSteps; ++i) {
            float t = 2.0f * kPi * static_cast<float>(i) / kSteps;
            float s = std::sin(t);
            float x = 16.0f * s * s * s;
            float y = 13.0f * std::cos(t) - 5.0f * std::cos(2 * t) - 2.0f * std::cos(3 * t) - std::cos(4 * t);
            // The curve spans x -16..16 and y -17..~12; centre it and make it one unit wide.
            p.push_back({x / 32.0f, (y + 2.5f) / 32.0f});
        }
        return p;
    }();
    return heart;
}

const std::vector<Vec2>& UnitSquare() {
    static const std::vector<Vec2> square = {{-0.5f, -0.5f}, {0.5f, -0.5f}, {0.5f, 0.5f}, {-0.5f, 0.5f}};
    return square;
}

} // namespace

// Runs over the component's own fields and, from UsePreset, over a preset's JSON, so a name
// changed here changes the key in both.
void ParticleSettings::Describe(Fields& f) {
    f("duration", duration);
    f("loop", loop);
    f("playOnAwake", playOnAwake);
    f("deactivateOnFinish", deactivateOnFinish);
    f("burstCount", burstCount);
    f("bursts", bursts);
    f("burstInterval", burstInterval);
    f("burstOffset", burstOffset);
    f("rateOverTime", rateOverTime);
    f("maxParticles", maxParticles);
    f("emitRadius", emitRadius);
    f("shape", shape, kShapeNames);
    f("sprite", sprite);
    f("colors", colors);
    f("colorPerBurst", colorPerBurst);
    f("colorOverLifetime", colorOverLifetime);
    f("endColor", endColor);
    f("fadeOut", fadeOut);
    f("fadeStart", fadeStart);
    f("startSize", startSize);
    f("sizeOverLifetime", sizeOverLifetime);
    f("startRotation", startRotation);
    f("rotationSpeed", rotationSpeed);
    f("sparkStretch", sparkStretch);
    f("additive", additive);
    f("startSpeed", startSpeed);
    f("angle", angle);
    f("spread", spread);
    f("lifetime", lifetime);
    f("gravityModifier", gravityModifier);
    f("drag", drag);
    f("worldSpace", worldSpace);
}

void ParticleEffect::Describe(Fields& f) {
    // The preset comes first so that every field after it, read from the same content, overrides it.
    f("preset", preset);
    // Applying a preset resets every particle setting, so it is done only when the name differs
    // from the one last applied; otherwise each further pass would wipe the overrides.
    if (preset != m_appliedPreset) {
        UsePreset(preset);
    }
    RendererComponent::Describe(f);
    ParticleSettings::Describe(f);
}

std::vector<std::string> ParticleEffect::PresetNames() {
    std::vector<std::string> names;
    const Json* file = Content::LoadJson(kPresetFile);
    if (file != nullptr && file->contains("effects") && (*file)["effects"].is_object()) {
        for (auto it = (*file)["effects"].begin(); it != (*file)["effects"].end(); ++it) {
            names.push_back(it.key());
        }
    }
    return names;
}

// An empty name means plain defaults and succeeds. On failure the name still counts as applied, so
// Describe does not try the same one again on each pass. One bad field makes the result false,
// though the others may have been read.
bool ParticleEffect::UsePreset(const std::string& name, ContentErrors* errors) {
    preset = name;
    m_appliedPreset = name;
    // Back to defaults first, so a setting the new preset leaves out does not keep its value from
    // the former one.
    static_cast<ParticleSettings&>(*this) = ParticleSettings{};
    if (name.empty()) {
        return true;
    }
    // Gathered apart from `errors`, which may already hold entries from elsewhere, so that the
    // result speaks for this preset alone.
    ContentErrors local;
    const Json* file = Content::LoadJson(kPresetFile, &local);
    const Json* node = nullptr;
    if (file != nullptr) {
        auto effects = file->find("effects");
        if (effects == file->end() || !effects->is_object()) {
            local.push_back(
                {kPresetFile, {}, "effects", "an effects file holds {\"effects\": {\"name\": {...}}}"});
        } else if (auto it = effects->find(name); it == effects->end() || !it->is_object()) {
            local.push_back({kPresetFile, name, {}, "no effect preset \"" + name + "\""});
        } else {
            node = &*it;
        }
    }
    if (node != nullptr) {
        ReadContext ctx;
        ctx.file = kPresetFile;
        ctx.object = name;
        ctx.component = "ParticleEffect";
        ctx.errors = &local;
        JsonReader reader(*node, ctx);
        RendererComponent::Describe(reader);
        ParticleSettings::Describe(reader);
        reader.CheckUnknown({"comment"});
    }
    for (const ContentError& e : local) {
        log::Error(e.ToString());
    }
    bool ok = local.empty();
    if (errors != nullptr) {
        errors->insert(errors->end(), local.begin(), local.end());
    }
    return ok;
}

// Does nothing while already playing; to restart the cycle, call Stop first. Particles still alive
// from an earlier run are kept.
void ParticleEffect::Play() {
    if (m_playing) {
        return;
    }
    m_playing = true;
    m_played = true;
    m_cycleTime = 0.0f;
    m_nextBurst = 0;
    m_rateCarry = 0.0f;
}

// Without `clear` only the emission ends: Update goes on moving the living particles until their
// time is up.
void ParticleEffect::Stop(bool clear) {
    m_playing = false;
    if (clear) {
        Clear();
    }
}

void ParticleEffect::Clear() {
    m_particles.clear();
}

int ParticleEffect::drawnCount() const {
    return static_cast<int>(
        std::count_if(m_particles.begin(), m_particles.end(), [](const Particle& p) { return p.drawn; }));
}

void ParticleEffect::Emit(int count) {
    EmitBurst(count);
}

void ParticleEffect::OnEnable() {
    if (!m_drawnByCanvas) {
        RendererComponent::OnEnable();
    }
    // Cleared so that an effect enabled without playing is not taken for a finished one by
    // deactivateOnFinish.
    m_played = false;
    if (playOnAwake) {
        Play();
    }
}

void ParticleEffect::OnDisable() {
    RendererComponent::OnDisable();
    m_playing = false;
    m_particles.clear();
}

// An index out of range gives the origin. For an effect drawn by a canvas the stored position is
// returned as it is, not taken into the world.
Vec2 ParticleEffect::ParticlePosition(int index) const {
    if (index < 0 || index >= particleCount()) {
        return {};
    }
    Vec2 p = m_particles[static_cast<size_t>(index)].position;
    return InLocalSpace() && !m_drawnByCanvas ? transform().TransformPoint(p) : p;
}

void ParticleEffect::SetDrawnByCanvas(bool drawnByCanvas) {
    if (drawnByCanvas == m_drawnByCanvas) {
        return;
    }
    m_drawnByCanvas = drawnByCanvas;
    m_particles.clear(); // they lived in the other space
    if (isActiveAndEnabled()) {
        if (drawnByCanvas) {
            RendererComponent::OnDisable();
        } else {
            RendererComponent::OnEnable();
        }
    }
}

Color ParticleEffect::PickColor() const {
    if (colors.empty()) {
        return Color{};
    }
    // Relies on the integer Range leaving out its upper end, since size() itself is no valid
    // index.
    return colors[static_cast<size_t>(Random::Range(0, static_cast<int>(colors.size())))];
}

// The particles of a burst share one centre. Once maxParticles are alive the rest of the burst is
// dropped, not put off until there is room.
void ParticleEffect::EmitBurst(int count) {
    Vec2 center;
    if (burstOffset > 0.0f) {
        float a = Random::Range(0.0f, 360.0f);
        // The square root spreads the points evenly over the disc: a random 0.25 gives half the
        // radius, and the inner half of the radius is a quarter of the area. Without it they would
        // crowd the middle.
        center = Vec2{1.0f, 0.0f}.Rotated(a) * (burstOffset * std::sqrt(Random::Value()));
    }
    float turn = transform().rotation();
    Color burstColor = PickColor();
    for (int i = 0; i < count && static_cast<int>(m_particles.size()) < std::max(maxParticles, 0); ++i) {
        Particle p;
        Vec2 offset = center;
        if (emitRadius > 0.0f) {
            offset += Vec2{1.0f, 0.0f}.Rotated(Random::Range(0.0f, 360.0f)) *
                      (emitRadius * std::sqrt(Random::Value()));
        }
        p.position = InLocalSpace() ? offset : transform().position() + offset;
        float direction = angle + turn + Random::Range(-spread, spread);
        p.velocity = Vec2{1.0f, 0.0f}.Rotated(direction) * Random::Range(startSpeed.x, startSpeed.y);
        // Never zero, because DrawThrough divides the age by it.
        p.life = std::max(Random::Range(lifetime.x, lifetime.y), 1e-3f);
        p.size = Random::Range(startSize.x, startSize.y);
        p.rotation = Random::Range(startRotation.x, startRotation.y);
        p.spin = Random::Range(rotationSpeed.x, rotationSpeed.y);
        p.color = colorPerBurst || i == 0 ? burstColor : PickColor();
        // Thins out what is drawn, not what is simulated. At a scale of 0.25 the carry reaches 1
        // on each fourth particle, and that one is drawn. The carry outlives the burst, so
        // particles emitted one at a time are thinned in the same proportion. Undrawn ones still
        // count towards maxParticles.
        m_densityCarry += std::clamp(densityScale, 0.0f, 1.0f);
        p.drawn = m_densityCarry >= 1.0f;
        if (p.drawn) {
            m_densityCarry -= 1.0f;
        }
        m_particles.push_back(p);
    }
}

void ParticleEffect::Simulate(float dt) {
    Vec2 pull{0.0f, -kGravity * gravityModifier * dt};
    // Floored at zero: a drag of 4 over a step of 0.5 would give -1 and throw the particle
    // backwards.
    float keep = std::max(0.0f, 1.0f - drag * dt);
    for (Particle& p : m_particles) {
        p.age += dt;
        // Velocity is brought up to date before the position that uses it; swapping the two
        // changes every path.
        p.velocity = (p.velocity + pull) * keep;
        p.position += p.velocity * dt;
        p.rotation += p.spin * dt;
    }
    std::erase_if(m_particles, [](const Particle& p) { return p.age >= p.life; });
}

void ParticleEffect::Update(float dt) {
    // Before emission, so that new particles are first seen at their starting point with an age of
    // zero.
    Simulate(dt);
    if (m_playing) {
        m_cycleTime += dt;
        // Each turn handles one cycle, so a long step misses no burst. With a duration of 1, two
        // bursts 0.5 apart and looping, a first step of 2.2 fires two bursts, then two more, then
        // the one due at the start of the third cycle, and leaves 0.2 on the clock. Bursts timed
        // past the duration do not fire.
        while (m_playing) {
            // Bursts due by now in this cycle, then the steady rate.
            while (m_nextBurst < std::max(bursts, 0) &&
                   static_cast<float>(m_nextBurst) * burstInterval <= std::min(m_cycleTime, duration)) {
                EmitBurst(burstCount);
                ++m_nextBurst;
            }
            if (m_cycleTime < duration) {
                break;
            }
            if (!loop) {
                m_playing = false;
                break;
            }
            // The floor keeps a looping effect of zero duration from turning here forever.
            m_cycleTime -= std::max(duration, 1e-3f);
            m_nextBurst = 0;
        }
        if (m_playing && rateOverTime > 0.0f) {
            // The fraction is carried over: a rate of 30 at 60 updates a second adds 0.5 each
            // time, so one particle comes every second update.
            m_rateCarry += rateOverTime * dt;
            auto due = static_cast<int>(m_rateCarry);
            m_rateCarry -= static_cast<float>(due);
            for (int i = 0; i < due; ++i) {
                EmitBurst(1);
            }
        }
    }
    if (deactivateOnFinish && m_played && !IsAlive()) {
        // Cleared before the object goes inactive, so one run switches it off once.
        m_played = false;
        gameObject().SetActive(false);
    }
}

Bounds ParticleEffect::WorldBounds() const {
    Vec2 here = transform().position();
    // Starts from the object's own position, which is therefore in the box even when all particles
    // are far from it; with none, the box has no size.
    Bounds box{here, here};
    if (m_particles.empty()) {
        return box;
    }
    // Size runs in a straight line between the two values, so the larger one is the most it
    // reaches in a lifetime.
    float grow = std::max({sizeOverLifetime.x, sizeOverLifetime.y, 0.0f});
    float pad = 0.0f;
    for (const Particle& p : m_particles) {
        Vec2 at = InLocalSpace() ? transform().TransformPoint(p.position) : p.position;
        box.Encapsulate(at);
        float reach = p.size * grow * 0.5f;
        if (shape == ParticleShape::Spark) {
            reach += p.velocity.Length() * sparkStretch * 0.5f;
        }
        // The widest reach pads all sides alike: a looser box, but one pass with no box per
        // particle.
        pad = std::max(pad, reach);
    }
    return {box.min - Vec2{pad, pad}, box.max + Vec2{pad, pad}};
}

void ParticleEffect::Draw(Renderer& renderer, const Camera& camera) {
    if (m_particles.empty()) {
        return;
    }
    Affine2 toPixels = camera.WorldToPixelMatrix(renderer.Width(), renderer.Height());
    if (InLocalSpace()) {
        // The right-hand matrix applies first: from the object to the world, then from the world
        // to pixels.
        toPixels = toPixels * transform().WorldMatrix();
    }
    DrawThrough(renderer, toPixels);
}

// `toPixels` must start from the space the positions are stored in; Draw sees to that by adding
// the object's matrix. `tint` multiplies each channel, alpha included.
void ParticleEffect::DrawThrough(Renderer& renderer, const Affine2& toPixels, Color tint) {
    if (m_particles.empty()) {
        return;
    }
    float scale = shape_paths::LengthScale(toPixels);
    const VectorSprite* picture = shape == ParticleShape::Sprite ? SpriteLibrary::Find(sprite) : nullptr;
    BlendMode before = renderer.GetBlendMode();
    renderer.SetBlendMode(additive ? BlendMode::Additive : BlendMode::Normal);
    // Gathers the shapes of all particles so that they go out in one FillTriangles call. Sprites
    // are drawn at once instead, which upsets no order because one effect has one shape.
    m_mesh.Clear();
    for (const Particle& p : m_particles) {
        if (!p.drawn) {
            continue;
        }
        float t = mathf::Clamp01(p.age / p.life);
        float across = p.size * mathf::Lerp(sizeOverLifetime.x, sizeOverLifetime.y, t);
        if (across <= 0.0f) {
            continue;
        }
        Color c = colorOverLifetime ? Color::Lerp(p.color, endColor, t) : p.color;
        c = {c.r * tint.r, c.g * tint.g, c.b * tint.b, c.a * tint.a};
        if (fadeOut && t > fadeStart) {
            float fade = fadeStart < 1.0f ? (t - fadeStart) / (1.0f - fadeStart) : 1.0f;
            // Eases in and out instead of falling in a straight line: with fadeStart 0.5, t =
            // 0.625 gives fade 0.25 and keeps about 84% of the alpha, and t = 0.75 keeps half.
            c.a *= 1.0f - fade * fade * (3.0f - 2.0f * fade);
        }
        if (c.a <= 0.0f) {
            continue;
        }
        Vec2 center = toPixels.Apply(p.position);
        float pixels = across * scale;
        const std::vector<Vec2>* outline = nullptr;
        switch (shape) {
        case ParticleShape::Circle:
            m_mesh.AddCircle(center, pixels * 0.5f, c);
            break;
        case ParticleShape::Soft:
            m_mesh.AddSoftCircle(center, pixels * 0.5f, c, c.WithAlpha(0.0f));
            break;
        case ParticleShape::Square:
            outline = &UnitSquare();
            break;
        case ParticleShape::Star:
            outline = &UnitStar();
            break;
        case ParticleShape::Heart:
            outline = &UnitHeart();
            break;
        case ParticleShape::Spark: {
            // A thin diamond along the motion: a streak as long as the last instant of travel.
            Vec2 motion = toPixels.ApplyVector(p.velocity) * sparkStretch;
            // At least as long as the particle is wide, so a slow spark shrinks to a small
            // diamond, not to nothing. At 8 pixels across and 20 of motion it is 20 long and 4
            // wide.
            float length = std::max(motion.Length(), pixels);
            // A spark at rest has no direction to normalize, so it lies level.
            Vec2 dir = motion.LengthSquared() > 0.0f ? motion.Normalized() : Vec2{1.0f, 0.0f};
            Vec2 side = Vec2{-dir.y, dir.x} * std::max(pixels * 0.25f, 0.75f);
            m_scratch.assign({center + dir * (length * 0.5f), center + side, center - dir * (length * 0.5f),
                              center - side});
            m_mesh.AddPolygon(m_scratch, c);
            break;
        }
        case ParticleShape::Sprite:
            if (picture != nullptr) {
                // Each axis is fitted on its own, so the picture fills a square: a size of 2 by 1
                // drawn 1 across is scaled by 0.5 and 1.
                Vec2 fit{across / picture->size.x, across / picture->size.y};
                Affine2 place = toPixels * Affine2::Trs(p.position, p.rotation, fit);
                DrawSprite(renderer, *picture, place, c);
            }
            break;
        }
        if (outline != nullptr) {
            m_scratch.clear();
            for (Vec2 q : *outline) {
                // Sized with `across`, not `pixels`, because the matrix on the next line already
                // scales to pixels.
                Vec2 local = q.Rotated(p.rotation) * across;
                m_scratch.push_back(toPixels.Apply(p.position + local));
            }
            m_mesh.AddPolygon(m_scratch, c);
        }
    }
    if (!m_mesh.Empty()) {
        renderer.FillTriangles(m_mesh.vertices, m_mesh.indices);
    }
    renderer.SetBlendMode(before);
}

} // namespace kast
