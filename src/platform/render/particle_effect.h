#pragma once

#include "platform/content/content_error.h"
#include "platform/core/transform.h"
#include "platform/render/renderer_component.h"
#include "platform/render/shape_mesh.h"

#include <array>
#include <string>
#include <vector>

namespace kast {

// What one particle looks like.
enum class ParticleShape { Circle, Soft, Square, Star, Heart, Spark, Sprite };

// The configured look and motion of a particle effect. Presets in content/effects.json set any
// of these by the same names.
struct ParticleSettings {
    static constexpr std::array<const char*, 7> kShapeNames = {"circle", "soft",  "square", "star",
                                                               "heart",  "spark", "sprite"};

    // The cycle.
    float duration = 1.0f;           // seconds of one cycle of emission
    bool loop = false;               // starts a new cycle when one ends, until Stop
    bool playOnAwake = true;         // plays each time the object becomes active (pooled effects)
    bool deactivateOnFinish = false; // deactivates the object once played out: back to its pool
    // Emission.
    int burstCount = 10;        // particles per burst
    int bursts = 1;             // bursts per cycle, the first at its start
    float burstInterval = 0.1f; // seconds between bursts
    float burstOffset = 0.0f;   // world units: each burst centres somewhere within this of the object
    float rateOverTime = 0.0f;  // particles per second all through the cycle, besides the bursts
    int maxParticles = 200;     // alive at once; more are not emitted
    float emitRadius = 0.0f;    // world units: particles start anywhere in this disc
    // Look.
    ParticleShape shape = ParticleShape::Circle;
    std::string sprite;                 // for the sprite shape: a sprite library name
    std::vector<Color> colors{Color{}}; // each particle picks one
    bool colorPerBurst = false;         // every particle of a burst takes the same pick
    bool colorOverLifetime = false;     // blends towards `endColor` as it ages
    Color endColor{1.0f, 1.0f, 1.0f, 0.0f};
    bool fadeOut = true;               // fades to nothing over the end of its life
    float fadeStart = 0.6f;            // share of the life after which it fades
    Vec2 startSize{0.1f, 0.2f};        // world units across, min and max
    Vec2 sizeOverLifetime{1.0f, 1.0f}; // size multiplier at birth and at death
    Vec2 startRotation{0.0f, 0.0f};    // degrees, min and max
    Vec2 rotationSpeed{0.0f, 0.0f};    // degrees per second, min and max
    float sparkStretch = 0.05f;        // spark: seconds of motion its streak shows
    bool additive = false;             // lights up what is under it: sparks, glows
    // Motion.
    Vec2 startSpeed{1.0f, 2.0f};  // world units per second, min and max
    float angle = 90.0f;          // degrees, 0 right, 90 up; turned with the object
    float spread = 180.0f;        // degrees either side of `angle`
    Vec2 lifetime{0.5f, 1.0f};    // seconds, min and max
    float gravityModifier = 0.0f; // times the world's gravity (9.81 down)
    float drag = 0.0f;            // share of speed lost per second
    bool worldSpace = true;       // false: particles move with the object

    void Describe(Fields& f);
};

// A short burst of shapes: hearts over a saved hostage, blood, smoke, water hissing on lava,
// coins, sparkles, fireworks. Pure decoration with no physics; simulated each frame from the
// engine's seeded random source, so a replay looks the same.
class ParticleEffect : public RendererComponent, public ParticleSettings {
public:
    // A named preset from content/effects.json applied before the other configured fields, which
    // then override it. Change it at run time through UsePreset.
    std::string preset;

    // Starts a cycle (the first burst comes with the next update). Does nothing while playing.
    void Play();
    // Stops emitting; live particles play out unless `clear`.
    void Stop(bool clear = false);
    void Clear();
    // Emits `count` particles at once, as one burst.
    void Emit(int count);

    // Emitting: from Play until the cycle ends (never for a loop) or Stop.
    bool isPlaying() const { return m_playing; }
    // Emitting or particles still visible.
    bool IsAlive() const { return m_playing || !m_particles.empty(); }
    int particleCount() const { return static_cast<int>(m_particles.size()); }
    // Of those, the ones densityScale lets draw.
    int drawnCount() const;
    // Where particle `index` is now, in world units (in the object's space when drawn by a canvas).
    Vec2 ParticlePosition(int index) const;

    // Drawn inside a UI tree by a ParticleGraphic on the same object instead of by the world's
    // renderer: the particles then live in the object's own space whatever `worldSpace` says.
    void SetDrawnByCanvas(bool drawnByCanvas);
    bool drawnByCanvas() const { return m_drawnByCanvas; }
    // Draws the particles through `toPixels` (from the space they live in to renderer pixels),
    // every colour multiplied by `tint`.
    void DrawThrough(Renderer& renderer, const Affine2& toPixels, Color tint = {});

    // Resets every setting to its default and applies the preset (empty: defaults only). False,
    // with the faults logged and in `errors`, for an unknown preset or a broken one.
    bool UsePreset(const std::string& name, ContentErrors* errors = nullptr);
    static std::vector<std::string> PresetNames();

    // Share of particles drawn, for every effect of the game (the image-quality setting). Every
    // particle is still emitted and moved, drawing on the random source as before, so play goes
    // the same way at every setting; only what is drawn thins out.
    static inline float densityScale = 1.0f;

    void OnEnable() override;
    void OnDisable() override;
    void Update(float dt) override;
    Bounds WorldBounds() const override;
    void Draw(Renderer& renderer, const Camera& camera) override;
    // With no live particle it draws nothing, which never changes.
    bool DrawKey(const Renderer& /*target*/, const Camera& /*camera*/, uint64_t& key) const override {
        key = 0;
        return m_particles.empty();
    }
    void Describe(Fields& f) override;

private:
    struct Particle {
        Vec2 position; // world units, or local ones when not in world space
        Vec2 velocity;
        float age = 0.0f;
        float life = 1.0f;
        float size = 0.1f;
        float rotation = 0.0f;
        float spin = 0.0f;
        Color color;
        bool drawn = true; // kept by densityScale when it was emitted
    };

    void EmitBurst(int count);
    void Simulate(float dt);
    bool InLocalSpace() const { return !worldSpace || m_drawnByCanvas; }
    Color PickColor() const;

    std::vector<Particle> m_particles;
    std::string m_appliedPreset;
    bool m_playing = false;
    bool m_played = false; // has played since it last became active
    bool m_drawnByCanvas = false;
    float m_cycleTime = 0.0f;
    int m_nextBurst = 0;
    float m_rateCarry = 0.0f;
    float m_densityCarry = 0.0f;
    ShapeMesh m_mesh;
    std::vector<Vec2> m_scratch;
};

} // namespace kast
