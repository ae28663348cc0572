/*
 * Maps a field's name to the range of numbers or the list length it may have. Both lookups go
 * through FindRule, which drops list indices, tries the full name and then a "*." rule for its
 * last part. The tables hold just the exceptions: a field without a rule gets the general limit.
 */
#include "platform/content/content_limits.h"

#include <string>

namespace kast {

namespace {

// A name listed twice would take its first entry, as FindRule stops at the first match.
struct NumberRule {
    std::string_view field; // "Type.field", or "*.field" for that field on any component
    ContentLimits::Range range;
};

// The object keys, and fields whose value is a count of things made per frame or a size handed
// to physics.
constexpr NumberRule kNumberRules[] = {
    {"position", {-ContentLimits::kPosition, ContentLimits::kPosition}},
    {"rotation", {-ContentLimits::kRotation, ContentLimits::kRotation}},
    {"scale", {-ContentLimits::kScale, ContentLimits::kScale}},
    {"layer", {0, 31}},
    {"Camera.orthographicSize", {0.01, 1e4}},
    {"ParticleEffect.maxParticles", {0, 5000}},
    {"ParticleEffect.burstCount", {0, 5000}},
    {"ParticleEffect.rateOverTime", {0, 5000}},
    {"TrailRenderer.numCapVertices", {0, 90}},
    {"TrailRenderer.time", {0, 60}},
    {"RigidBody2D.mass", {0, 1e4}},
    {"RigidBody2D.gravityScale", {-100, 100}},
    {"BoxCollider2D.size", {0, 1e3}},
    {"CircleCollider2D.radius", {0, 1e3}},
    {"PolygonCollider2D.points", {-1e3, 1e3}},
    {"EdgeCollider2D.points", {-1e3, 1e3}},
    {"*.offset", {-1e3, 1e3}},
    {"*.edgeRadius", {0, 10}},
    {"*.fontSize", {0, 1000}},
    {"*.patternScale", {0.01, 1e3}},
};

struct LengthRule {
    std::string_view field;
    std::size_t length;
};

// A collider's outline is cut into convex pieces that Box2D tests every step.
constexpr LengthRule kLengthRules[] = {
    {"PolygonCollider2D.points", ContentLimits::kOutlinePoints},
    {"EdgeCollider2D.points", ContentLimits::kOutlinePoints},
};

// "ShapeRenderer.shapes[2].radius" -> "ShapeRenderer.shapes.radius".
std::string WithoutIndices(std::string_view field) {
    std::string out;
    out.reserve(field.size());
    // Skipping what stands between brackets lets all elements of a list share one rule.
    bool inIndex = false;
    for (char c : field) {
        if (c == '[') {
            inIndex = true;
        } else if (c == ']') {
            inIndex = false;
        } else if (!inIndex) {
            out += c;
        }
    }
    return out;
}

// "BoxCollider2D.offset" has no rule of its own, so "*.offset" applies and gives -1000..1000. A
// name without a dot, such as "position", is matched whole in the first pass.
template <class Rule, std::size_t N> const Rule* FindRule(const Rule (&rules)[N], std::string_view field) {
    const std::string name = WithoutIndices(field);
    const std::size_t dot = name.rfind('.');
    const std::string any = "*." + (dot == std::string::npos ? name : name.substr(dot + 1));
    // The full name is tried against the whole table first, so a specific rule beats a "*." rule
    // wherever either one stands.
    for (const Rule& rule : rules) {
        if (rule.field == name) {
            return &rule;
        }
    }
    for (const Rule& rule : rules) {
        if (rule.field == any) {
            return &rule;
        }
    }
    return nullptr;
}

} // namespace

ContentLimits::Range ContentLimits::NumberRange(std::string_view field) {
    const NumberRule* rule = FindRule(kNumberRules, field);
    // "CircleCollider2D.radius" gives 0..1000; a field with no rule gets -1000000..1000000.
    return rule != nullptr ? rule->range : Range{-kNumber, kNumber};
}

std::size_t ContentLimits::ListLength(std::string_view field) {
    const LengthRule* rule = FindRule(kLengthRules, field);
    // "EdgeCollider2D.points" may have 64 elements, a list without a rule 4096.
    return rule != nullptr ? rule->length : kListLength;
}

} // namespace kast
