/*
 * Checks the triangles ShapeMesh builds for polygons, circles, rounded rectangles and line strips,
 * without drawing them. Two measures work together: MeshArea adds up the triangles and is compared
 * with the area known from geometry, and Covers probes single points. Neither is enough alone,
 * since an overlap can make up for a gap in the sum, and probes do not notice a place filled
 * twice.
 */
#include "platform/render/shape_mesh.h"

#include <cmath>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace kast {
namespace {

// Twice the signed area of the triangle spanned by a and b; the sign tells which side of a the
// vector b lies on.
float Cross(Vec2 a, Vec2 b) {
    return a.x * b.y - a.y * b.x;
}

// Every three consecutive indices make one triangle; k picks its corner, 0 to 2.
Vec2 Corner(const ShapeMesh& mesh, size_t triangle, int k) {
    return mesh.vertices[static_cast<size_t>(mesh.indices[triangle * 3 + static_cast<size_t>(k)])].position;
}

// Sum of the triangles' areas: equals the shape's area only if they neither overlap nor stray.
float MeshArea(const ShapeMesh& mesh) {
    float area = 0.0f;
    for (size_t t = 0; t < mesh.indices.size() / 3; ++t) {
        Vec2 a = Corner(mesh, t, 0);
        area += std::fabs(Cross(Corner(mesh, t, 1) - a, Corner(mesh, t, 2) - a)) * 0.5f;
    }
    return area;
}

// A point is in a triangle when it is on the same side of all three edges. Mixed signs rule it
// out; zeros do not, so points on an edge count as covered, and either winding works.
bool Covers(const ShapeMesh& mesh, Vec2 q) {
    for (size_t t = 0; t < mesh.indices.size() / 3; ++t) {
        Vec2 a = Corner(mesh, t, 0);
        Vec2 b = Corner(mesh, t, 1);
        Vec2 c = Corner(mesh, t, 2);
        float d1 = Cross(b - a, q - a);
        float d2 = Cross(c - b, q - b);
        float d3 = Cross(a - c, q - c);
        bool hasNeg = d1 < 0 || d2 < 0 || d3 < 0;
        bool hasPos = d1 > 0 || d2 > 0 || d3 > 0;
        if (!(hasNeg && hasPos)) {
            return true;
        }
    }
    return false;
}

// Shoelace sum: the modulo joins the last point to the first, and the absolute value makes the
// winding irrelevant.
float PolygonArea(const std::vector<Vec2>& points) {
    float twice = 0.0f;
    for (size_t i = 0; i < points.size(); ++i) {
        twice += Cross(points[i], points[(i + 1) % points.size()]);
    }
    return std::fabs(twice) * 0.5f;
}

std::vector<Vec2> Reversed(std::vector<Vec2> points) {
    return {points.rbegin(), points.rend()};
}

const Color kWhite{1, 1, 1, 1};

struct PolygonCase {
    std::string name;
    std::vector<Vec2> points;
    std::vector<Vec2> inside;
    std::vector<Vec2> outside;
};

const std::vector<Vec2> kLShape = {{0, 0}, {40, 0}, {40, 10}, {10, 10}, {10, 40}, {0, 40}};
// Three teeth 10 wide on a bar 10 high. The gaps between them, at x 10 to 20 and 30 to 40, are
// where a wrong ear would show.
const std::vector<Vec2> kComb = {{0, 0},   {50, 0},  {50, 30}, {40, 30}, {40, 10}, {30, 10},
                                 {30, 30}, {20, 30}, {20, 10}, {10, 10}, {10, 30}, {0, 30}};

std::vector<PolygonCase> PolygonCases() {
    std::vector<Vec2> star;
    // Tips at radius 50 alternate with notches at radius 20, 36 degrees apart. The outside probe,
    // 30 right and 30 down from the centre, is 42 away but lies between two tips.
    for (int k = 0; k < 10; ++k) {
        float angle = kPi * 2.0f * static_cast<float>(k) / 10.0f;
        float r = k % 2 == 0 ? 50.0f : 20.0f;
        star.push_back({100 + std::cos(angle) * r, 100 + std::sin(angle) * r});
    }
    return {
        {"square", {{0, 0}, {10, 0}, {10, 10}, {0, 10}}, {{5, 5}}, {{11, 5}}},
        {"L counter-clockwise", kLShape, {{5, 35}, {35, 5}, {5, 5}}, {{20, 20}, {35, 35}}},
        {"L clockwise", Reversed(kLShape), {{5, 35}, {35, 5}}, {{20, 20}, {35, 35}}},
        {"comb", kComb, {{5, 25}, {25, 25}, {45, 25}, {25, 5}}, {{15, 25}, {35, 25}}},
        {"star", star, {{100, 100}, {145, 100}}, {{100 + 30, 100 + 30}}},
        {"collinear and repeated points",
         {{0, 0}, {5, 0}, {5, 0}, {10, 0}, {10, 10}, {10, 10}, {0, 10}, {0, 5}, {0, 0}},
         {{5, 5}},
         {{-1, 5}}},
    };
}

TEST(ShapeMesh, EarClippingFillsSimplePolygonsExactly) {
    for (const PolygonCase& c : PolygonCases()) {
        SCOPED_TRACE(c.name);
        ShapeMesh mesh;
        mesh.AddPolygon(c.points, kWhite);
        // A simple polygon of n points splits into n - 2 triangles; repeated or collinear points
        // may only lower that.
        EXPECT_LE(mesh.indices.size() / 3, c.points.size() - 2);
        EXPECT_NEAR(MeshArea(mesh), PolygonArea(c.points), PolygonArea(c.points) * 1e-4f);
        for (Vec2 p : c.inside) {
            EXPECT_TRUE(Covers(mesh, p)) << p.x << "," << p.y;
        }
        for (Vec2 p : c.outside) {
            EXPECT_FALSE(Covers(mesh, p)) << p.x << "," << p.y;
        }
    }
}

TEST(ShapeMesh, DegenerateOutlinesDrawNothingAndCrossingOnesStillFill) {
    ShapeMesh mesh;
    // One mesh takes all three outlines, so a single stray triangle from a lone segment, a flat
    // outline or a NaN point fails the check below.
    mesh.AddPolygon(std::vector<Vec2>{{0, 0}, {10, 0}}, kWhite);
    mesh.AddPolygon(std::vector<Vec2>{{0, 0}, {10, 0}, {20, 0}, {5, 0}}, kWhite);
    mesh.AddPolygon(std::vector<Vec2>{{0, 0}, {NAN, 3}, {10, 0}}, kWhite);
    EXPECT_TRUE(mesh.Empty());

    // A lopsided bow tie has no valid ears all the way down; it must end, and show something.
    mesh.AddPolygon(std::vector<Vec2>{{0, 0}, {20, 20}, {20, 0}, {0, 10}}, kWhite);
    EXPECT_FALSE(mesh.Empty());
    // A negative index turns into a huge number in the cast, so this one comparison catches both
    // ends of the range.
    for (int index : mesh.indices) {
        EXPECT_LT(static_cast<size_t>(index), mesh.vertices.size());
    }
}

TEST(ShapeMesh, CirclesAreRoundAtEverySize) {
    int previous = 0;
    for (float radius : {1.0f, 4.0f, 20.0f, 100.0f, 400.0f}) {
        SCOPED_TRACE(radius);
        int segments = ShapeMesh::CircleSegments(radius);
        EXPECT_GE(segments, previous);
        previous = segments;
        // The chord's midpoint may sit at most a quarter pixel inside the true edge.
        float sag = radius * (1.0f - std::cos(kPi / static_cast<float>(segments)));
        // The sag is the gap between a chord's middle and the true circle. At radius 100, 44
        // segments give 0.255 and pass, while 43 give 0.267 and fail. Circles with 256 segments or
        // more are exempt from the limit.
        if (segments < 256) {
            EXPECT_LE(sag, 0.26f);
        }

        ShapeMesh mesh;
        mesh.AddCircle({500, 500}, radius, kWhite);
        EXPECT_TRUE(Covers(mesh, {500, 500}));
        // The probe sits 0.3 inside the rim, deeper than the allowed sag of 0.26, so it must be
        // covered even if a chord's middle falls here.
        EXPECT_TRUE(Covers(mesh, {500 + radius - 0.3f, 500}));
        // On the diagonal, 0.72 of the radius each way is 1.018 radii from the centre, just
        // outside.
        EXPECT_FALSE(Covers(mesh, {500 + radius * 0.72f, 500 + radius * 0.72f}));
    }
    // The loop above would also accept the same count for every radius; this demands real growth.
    EXPECT_GT(ShapeMesh::CircleSegments(100.0f), ShapeMesh::CircleSegments(5.0f));
}

TEST(ShapeMesh, SoftCircleRunsFromInnerToOuterColour) {
    ShapeMesh mesh;
    Color inner{1, 0.5f, 0, 1};
    Color outer{1, 0.5f, 0, 0};
    mesh.AddSoftCircle({0, 0}, 10, inner, outer);
    ASSERT_FALSE(mesh.Empty());
    for (const ColorVertex& v : mesh.vertices) {
        if (v.position == Vec2{0, 0}) {
            EXPECT_EQ(v.color, inner);
        } else {
            EXPECT_NEAR(v.position.Length(), 10.0f, 1e-3f);
            EXPECT_EQ(v.color, outer);
        }
    }
}

TEST(ShapeMesh, RoundedRectCutsItsCorners) {
    ShapeMesh mesh;
    const float r = 20.0f;
    mesh.AddRoundedRect(10, 10, 200, 100, r, kWhite);
    float expected = 200.0f * 100.0f - (4.0f - kPi) * r * r;
    // The four corners take away 0.858 * 400, about 343, from 20000. The tolerance is about 98, so
    // a rectangle with square corners would fail.
    EXPECT_NEAR(MeshArea(mesh), expected, expected * 0.005f);
    EXPECT_FALSE(Covers(mesh, {11, 11}));
    EXPECT_FALSE(Covers(mesh, {209, 109}));
    EXPECT_TRUE(Covers(mesh, {110, 11}));
    EXPECT_TRUE(Covers(mesh, {11, 60}));

    // A radius beyond half the short side makes a capsule, not a broken shape.
    ShapeMesh capsule;
    capsule.AddRoundedRect(0, 0, 100, 20, 500, kWhite);
    // The radius is cut to half the short side, 10: a middle part of 80 x 20 plus two half discs,
    // about 1914 in all.
    float capsuleArea = 80.0f * 20.0f + kPi * 100.0f;
    EXPECT_NEAR(MeshArea(capsule), capsuleArea, capsuleArea * 0.01f);
}

struct LineCase {
    std::string name;
    std::vector<Vec2> points;
    bool closed;
    float expectedArea; // area of the stroke's outline; 0 to skip
};

TEST(ShapeMesh, LineStripsCoverTheirPathOnceAndNothingBeyond) {
    const float w = 10.0f;
    const float hw = w * 0.5f;
    // A right-angle bend: both quads, less the inner square they share, plus a quarter disc outside.
    float bendArea = 100.0f * w + 100.0f * w - hw * hw + kPi * hw * hw * 0.25f;
    // A closed square: four bends of the same kind, each segment as long as its side.
    float squareArea = 4.0f * (100.0f * w - hw * hw + kPi * hw * hw * 0.25f);
    // The hairpin's middle segment is only about 3.2 long, less than half the stroke's width, so
    // the joins at its two ends run into each other. Open strips end flat: the straight case
    // allows no area for caps.
    const std::vector<LineCase> cases = {
        {"straight", {{0, 0}, {50, 0}, {100, 0}}, false, 100.0f * w},
        {"right angle", {{0, 0}, {100, 0}, {100, 100}}, false, bendArea},
        {"right angle the other way", {{0, 0}, {100, 0}, {100, -100}}, false, bendArea},
        {"closed square", {{0, 0}, {100, 0}, {100, 100}, {0, 100}}, true, squareArea},
        {"zigzag", {{0, 0}, {30, 40}, {60, 0}, {90, 40}, {120, 0}}, false, 0.0f},
        {"hairpin on short segments", {{0, 0}, {100, 0}, {101, 3}, {0, 6}}, false, 0.0f},
    };
    for (const LineCase& c : cases) {
        SCOPED_TRACE(c.name);
        ShapeMesh mesh;
        mesh.AddLineStrip(c.points, w, kWhite, c.closed);
        ASSERT_FALSE(mesh.Empty());
        if (c.expectedArea > 0.0f) {
            // For the right angle the expected area is about 1995 and the tolerance about 10.
            // Filling the shared inner square of 25 twice would go over it.
            EXPECT_NEAR(MeshArea(mesh), c.expectedArea, c.expectedArea * 0.005f);
        }
        // A closed strip has one more segment, from the last point back to the first, which the
        // modulo below picks up.
        size_t segments = c.closed ? c.points.size() : c.points.size() - 1;
        for (size_t s = 0; s < segments; ++s) {
            Vec2 a = c.points[s];
            Vec2 b = c.points[(s + 1) % c.points.size()];
            Vec2 normal = Vec2{-(b - a).y, (b - a).x}.Normalized();
            for (float t : {0.1f, 0.5f, 0.9f}) {
                Vec2 on = Vec2::Lerp(a, b, t);
                // Probes both edges of the stroke, half a unit inside so that rounding does not
                // decide the result.
                EXPECT_TRUE(Covers(mesh, on + normal * (hw - 0.5f)));
                EXPECT_TRUE(Covers(mesh, on - normal * (hw - 0.5f)));
            }
        }
        // Every vertex lies within half the width of some point of the path.
        for (const ColorVertex& v : mesh.vertices) {
            float nearest = 1e9f;
            for (size_t s = 0; s < segments; ++s) {
                Vec2 a = c.points[s];
                Vec2 b = c.points[(s + 1) % c.points.size()];
                // Projects the vertex onto the segment and clamps to its ends, giving the nearest
                // point on it. This divides by the squared length, so a case added above must not
                // repeat a point.
                float t = mathf::Clamp01(Vec2::Dot(v.position - a, b - a) / (b - a).LengthSquared());
                nearest = std::min(nearest, Vec2::Distance(v.position, Vec2::Lerp(a, b, t)));
            }
            // This also keeps joins round: the tip of a sharp right-angle corner would be about
            // 7.07 from the path, over the limit of 5.
            EXPECT_LE(nearest, hw + 1e-3f);
        }
    }
}

TEST(ShapeMesh, LineStripIgnoresBadInput) {
    ShapeMesh mesh;
    // In turn: a single point, points that all coincide, no width, and a width that is not a
    // number. Each has to add nothing to the shared mesh.
    mesh.AddLineStrip(std::vector<Vec2>{{0, 0}}, 4, kWhite);
    mesh.AddLineStrip(std::vector<Vec2>{{0, 0}, {0, 0}, {0, 0}}, 4, kWhite);
    mesh.AddLineStrip(std::vector<Vec2>{{0, 0}, {10, 0}}, 0, kWhite);
    mesh.AddLineStrip(std::vector<Vec2>{{0, 0}, {10, 0}}, NAN, kWhite);
    EXPECT_TRUE(mesh.Empty());
    // A closed strip of two points is just the segment.
    mesh.AddLineStrip(std::vector<Vec2>{{0, 0}, {10, 0}}, 2, kWhite, true);
    // Length 10 times width 2 gives 20; drawing the way back as a second segment would give 40.
    EXPECT_NEAR(MeshArea(mesh), 20.0f, 1e-3f);
}

} // namespace
} // namespace kast
