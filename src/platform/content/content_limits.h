#pragma once

#include <cstddef>
#include <string_view>

#include "platform/core/json_text.h"

namespace kast {

// What a content file may ask of the engine. Every template, scene and data file is read against
// these, by the game and by the level tool alike, so a file the tool passes is one the game
// plays: a value past them is refused with the file, the object and the field, never handed to
// physics or drawing. They sit far above anything a real level uses (a few hundred objects,
// outlines of a few dozen points, positions within ten units, scales near one).
struct ContentLimits {
    // The text of one file.
    static JsonLimits Text() { return JsonLimits{}; }

    static constexpr int kObjectDepth = 24;      // objects inside one another in a template
    static constexpr int kObjects = 20000;       // objects one template builds, instances included
    static constexpr int kComponents = 64;       // components on one object
    // Bodies that Box2D moves (dynamic, not particles of matter) in one template: a pile of them
    // costs Box2D about the square of their number each step (400 on one spot play at a twentieth
    // of real time). Levels hold a dozen at most.
    static constexpr int kMovingBodies = 64;
    static constexpr std::size_t kListLength = 4096; // elements of a list field
    static constexpr std::size_t kOutlinePoints = 64; // points of a collider's outline

    // Any number a field takes: far past every real value, and small enough that products of a
    // few of them stay finite floats and whole numbers stay ints.
    static constexpr double kNumber = 1e6;
    // The object keys. Positions are world units, or canvas units (720 x 1280) for the UI;
    // rotations degrees; scales factors (negative mirrors).
    static constexpr double kPosition = 1e4;
    static constexpr double kRotation = 1e5;
    static constexpr double kScale = 1e3;
    // Where an object may end up once its parents' places and scales are applied.
    static constexpr double kWorldPosition = 1e5;
    static constexpr double kWorldScale = 1e4;

    struct Range {
        double min;
        double max;
    };
    // The range of a configured number, by the field's name as errors give it ("Camera.
    // orthographicSize", "ShapeRenderer.shapes[2].radius"). Engine fields whose value sizes
    // memory, time or geometry have tighter ranges than kNumber.
    static Range NumberRange(std::string_view field);
    // The most elements of a list field, by the same name.
    static std::size_t ListLength(std::string_view field);
};

} // namespace kast
