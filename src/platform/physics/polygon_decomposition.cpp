/*
 * Cuts an outline into convex pieces: points that add no shape are removed, the rest is cut into
 * triangles by ear clipping, and triangles are joined again while the result stays convex. Until
 * the end, pieces are lists of indices into one shared point array, so a common edge is found by
 * comparing integers, not coordinates. The clipping and merging tests rely on counter-clockwise
 * order, which SplitIntoConvex() sets up before it calls them.
 */
#include "platform/physics/polygon_decomposition.h"

#include <algorithm>
#include <cmath>

namespace kast {

namespace {

constexpr float kWeld = 1e-4f; // points closer than this are one point

// Twice the signed area of triangle o, a, b: positive when b lies to the left of the line from o
// to a. With o (0, 0), a (1, 0), b (0, 1) it gives 1.
float Cross(Vec2 o, Vec2 a, Vec2 b) {
    return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x);
}

// Twice the signed area: positive for counter-clockwise.
float Area2(const std::vector<Vec2>& p) {
    // Summed in double, because far from the origin the products are large and nearly cancel, and
    // float would lose a small area.
    double s = 0.0;
    for (size_t i = 0; i < p.size(); ++i) {
        const Vec2 a = p[i];
        const Vec2 b = p[(i + 1) % p.size()];
        s += static_cast<double>(a.x) * b.y - static_cast<double>(b.x) * a.y;
    }
    return static_cast<float>(s);
}

std::vector<Vec2> Clean(std::span<const Vec2> outline) {
    std::vector<Vec2> p;
    for (Vec2 v : outline) {
        if (!std::isfinite(v.x) || !std::isfinite(v.y)) {
            // One point that is not finite rejects the whole outline: the empty list makes
            // SplitIntoConvex() return nothing.
            return {};
        }
        if (p.empty() || (v - p.back()).LengthSquared() > kWeld * kWeld) {
            p.push_back(v);
        }
    }
    // An outline that is closed by repeating its first point loses the copy here. It is a loop
    // because several points at the end may lie that close to the first.
    while (p.size() > 1 && (p.front() - p.back()).LengthSquared() <= kWeld * kWeld) {
        p.pop_back();
    }
    // Drop points on a straight line between their neighbours, until none is left.
    bool removed = true;
    while (removed && p.size() >= 3) {
        removed = false;
        for (size_t i = 0; i < p.size() && p.size() >= 3; ++i) {
            const Vec2 prev = p[(i + p.size() - 1) % p.size()];
            const Vec2 next = p[(i + 1) % p.size()];
            const float len = (next - prev).Length();
            // Cross is the distance of p[i] from the line prev-next, times len, so this drops
            // points within kWeld of that line. For (0, 0), (1, 0.00005), (2, 0) it compares
            // 0.0001 with 0.0002 and drops the middle one. The tip of a spike whose neighbours
            // coincide gives 0 and goes too.
            if (std::fabs(Cross(prev, p[i], next)) <= kWeld * std::max(len, 1e-6f)) {
                // The next point slides into place i and is passed over by ++i; the outer loop
                // makes another pass to look at it.
                p.erase(p.begin() + static_cast<std::ptrdiff_t>(i));
                removed = true;
            }
        }
    }
    return p;
}

bool InsideTriangle(Vec2 p, Vec2 a, Vec2 b, Vec2 c) {
    // Counter-clockwise triangle; points on an edge count as inside so that no ear swallows them.
    return Cross(a, b, p) >= 0.0f && Cross(b, c, p) >= 0.0f && Cross(c, a, p) >= 0.0f;
}

bool IsConvex(const std::vector<Vec2>& pts, const std::vector<int>& poly) {
    const size_t n = poly.size();
    for (size_t i = 0; i < n; ++i) {
        const Vec2 a = pts[static_cast<size_t>(poly[(i + n - 1) % n])];
        const Vec2 b = pts[static_cast<size_t>(poly[i])];
        const Vec2 c = pts[static_cast<size_t>(poly[(i + 1) % n])];
        // A slight right turn, as rounding can make of a straight corner, still counts as convex.
        if (Cross(a, b, c) < -1e-7f) {
            return false;
        }
    }
    return true;
}

std::vector<std::vector<int>> EarClip(const std::vector<Vec2>& pts) {
    std::vector<int> ring(pts.size());
    for (size_t i = 0; i < ring.size(); ++i) {
        ring[i] = static_cast<int>(i);
    }
    std::vector<std::vector<int>> triangles;
    while (ring.size() > 3) {
        bool clipped = false;
        const size_t n = ring.size();
        for (size_t i = 0; i < n; ++i) {
            const int ia = ring[(i + n - 1) % n];
            const int ib = ring[i];
            const int ic = ring[(i + 1) % n];
            const Vec2 a = pts[static_cast<size_t>(ia)];
            const Vec2 b = pts[static_cast<size_t>(ib)];
            const Vec2 c = pts[static_cast<size_t>(ic)];
            if (Cross(a, b, c) <= 0.0f) {
                continue; // reflex or flat: not an ear
            }
            bool empty = true;
            for (int k : ring) {
                if (k != ia && k != ib && k != ic && InsideTriangle(pts[static_cast<size_t>(k)], a, b, c)) {
                    empty = false;
                    break;
                }
            }
            if (empty) {
                triangles.push_back({ia, ib, ic});
                ring.erase(ring.begin() + static_cast<std::ptrdiff_t>(i));
                clipped = true;
                // The ring and n have changed, so the search for an ear starts again from the
                // front.
                break;
            }
        }
        if (!clipped) {
            return triangles; // self-crossing outline: keep what was found
        }
    }
    // The last three points become a triangle only if they turn left; a flat remainder is dropped.
    if (Cross(pts[static_cast<size_t>(ring[0])], pts[static_cast<size_t>(ring[1])],
              pts[static_cast<size_t>(ring[2])]) > 0.0f) {
        triangles.push_back(ring);
    }
    return triangles;
}

// Joins `p` and `q` across their shared edge when the result is convex and small enough.
bool TryMerge(const std::vector<Vec2>& pts, const std::vector<int>& p, const std::vector<int>& q,
              size_t maxVertices, std::vector<int>& out) {
    // The two ends of the shared edge are counted once: two triangles make 3 + 3 - 2 = 4 points.
    if (p.size() + q.size() - 2 > maxVertices) {
        return false;
    }
    for (size_t i = 0; i < p.size(); ++i) {
        const int a = p[i];
        const int b = p[(i + 1) % p.size()];
        for (size_t j = 0; j < q.size(); ++j) {
            // Both pieces run counter-clockwise, so their common edge appears in opposite
            // directions: a to b in p, b to a in q.
            if (q[j] != b || q[(j + 1) % q.size()] != a) {
                continue;
            }
            // p walked from b round to a, then q from after a round to before b.
            out.clear();
            // With p {0, 1, 2} and q {0, 2, 3} the shared edge has a = 2 and b = 0, so i = 2 and j
            // = 0. The first loop writes 0, 1, 2 and the second adds 3.
            for (size_t k = 0; k < p.size(); ++k) {
                out.push_back(p[(i + 1 + k) % p.size()]);
            }
            for (size_t k = 2; k < q.size(); ++k) {
                out.push_back(q[(j + k) % q.size()]);
            }
            // `out` is overwritten even when the answer is false, so its content counts only after
            // true.
            return IsConvex(pts, out);
        }
    }
    return false;
}

} // namespace

std::vector<std::vector<Vec2>> SplitIntoConvex(std::span<const Vec2> outline, size_t maxVertices) {
    std::vector<Vec2> pts = Clean(outline);
    if (pts.size() < 3 || std::fabs(Area2(pts)) <= kWeld * kWeld) {
        return {};
    }
    if (Area2(pts) < 0.0f) {
        std::reverse(pts.begin(), pts.end());
    }
    std::vector<int> all(pts.size());
    for (size_t i = 0; i < all.size(); ++i) {
        all[i] = static_cast<int>(i);
    }
    std::vector<std::vector<int>> pieces;
    if (pts.size() <= maxVertices && IsConvex(pts, all)) {
        pieces.push_back(all);
    } else {
        pieces = EarClip(pts);
        std::vector<int> merged;
        bool changed = true;
        while (changed) {
            changed = false;
            // Both loops stop after a merge, because the erase shifts the later pieces and the
            // larger piece may now fit one that was passed over. Each merge leaves one piece
            // fewer, so the repetition ends.
            for (size_t i = 0; i < pieces.size() && !changed; ++i) {
                for (size_t j = i + 1; j < pieces.size() && !changed; ++j) {
                    if (TryMerge(pts, pieces[i], pieces[j], maxVertices, merged)) {
                        pieces[i] = merged;
                        pieces.erase(pieces.begin() + static_cast<std::ptrdiff_t>(j));
                        changed = true;
                    }
                }
            }
        }
    }
    std::vector<std::vector<Vec2>> out;
    out.reserve(pieces.size());
    for (const auto& piece : pieces) {
        std::vector<Vec2> poly;
        poly.reserve(piece.size());
        for (int k : piece) {
            poly.push_back(pts[static_cast<size_t>(k)]);
        }
        out.push_back(std::move(poly));
    }
    return out;
}

} // namespace kast
