#pragma once

#include <algorithm>
#include <box2d/box2d.h>
#include <cstdint>
#include <utility>
#include <vector>

namespace kast {

class LayerMatrix;
class ParticleBodies;

// The particles sorted into square cells, row by row from the bottom. A cell is a key (row,
// column) and the particles are kept in key order; from one step to the next few of them change
// cell, so keeping them sorted costs a pass. There is no grid to outgrow: a drop that falls out of
// the level costs what any other does. Cells are as wide as two particles can be apart and still
// meet within a step, so every such pair is in one cell or two neighbouring ones, and a pair is
// looked at once: a cell against itself, the next one in its row and the three above.
//
// The search gives the pairs of circles that touch or may touch within the step, and those a skin
// farther apart, sorted by their circles, which is the order of their keys: a list that serves
// several steps, until some particle has moved far enough to meet one that is not on it. Each step
// marks those on it that touch now (for the messages), that are within a slop (they may still
// count as touching, if they touched at the last step), and the solid ones (for the solve). The
// same cells answer casts and overlaps between steps.
class ParticleGrid {
public:
    enum Marks : int { kTouching = 1, kMaybeTouching = 2, kSolid = 4 };
    // How much farther apart than touching, and than the step may bring them, pairs are listed:
    // the list stands while no particle has moved half of it. A wider skin keeps lists longer, but
    // moves the matter of some levels enough to change which orders win.
    static constexpr float kSkin = 0.015f;
    struct Pair {
        uint64_t key; // of the colliders
        int first;    // circles, first < second in collider id order
        int second;
        int marks;
        int seq; // a solid pair's place among the solid ones in the order of the cells
    };
    // Closest circle a segment crosses.
    struct RayHit {
        int circle = -1;
        float fraction = 1.0f;
        b2Vec2 normal{0.0f, 0.0f};
    };

    // Sorts the particles into cells from their places now (`renumbered`: the particles are no
    // longer those of the last build).
    void Build(const ParticleBodies& bodies, bool renumbered);
    // The circle pairs found near one another, as above; `solid` counts the solid ones. Those
    // that may touch within the step are those their own motions may bring together.
    // `skin` is at most kSkin.
    void FindPairs(const ParticleBodies& bodies, const LayerMatrix& layers, float dt, float skin,
                   std::vector<Pair>& out, int& solid);
    // Marks the pairs of a list found before that touch now, or are within a slop.
    static void Mark(const ParticleBodies& bodies, std::vector<Pair>& pairs);
    // Particles whose cells meet the box grown by the farthest any particle's circles reach:
    // visit(particle).
    template <class Visit> void ForEachIn(b2AABB box, Visit&& visit) const;
    // The closest circle on a layer of the mask that the segment crosses before `maxFraction` of
    // its length, as Box2D casts a ray against a circle (one that holds p1 is not crossed).
    RayHit RayCast(const ParticleBodies& bodies, b2Vec2 p1, b2Vec2 p2, float maxFraction,
                   uint32_t mask) const;
    // Circles on a layer of the mask that overlap a disc, or hold a point when `radius` is 0, in
    // cell order, up to `most` of them.
    void Overlap(const ParticleBodies& bodies, b2Vec2 c, float radius, uint32_t mask, size_t most,
                 std::vector<int>& out) const;

    // The particles in the order of the cells: row by row from the bottom.
    void Order(std::vector<int>& out) const;

    float cellSize() const { return m_size; }
    const b2AABB& box() const { return m_box; } // of the particles' places
    bool empty() const { return m_entries.empty(); }

private:
    struct Entry {
        uint64_t key;
        int particle;
    };
    // A particle's place, copied out in cell order so that a cell's particles are read together.
    struct Point {
        b2Vec2 centre;
        float bound;
        float travel; // this step
    };
    uint64_t Key(int64_t cx, int64_t cy) const;
    int64_t Cell(float v) const;
    // The first entry from `from` on whose key is not below `key`.
    size_t LowerBound(uint64_t key, size_t from) const;
    // Visits the entries k of the cells cx0..cx1 of row cy, looking from entry `from` on, and
    // leaves `from` past them, where the rows above begin.
    template <class Visit>
    void ForEachInRow(int64_t cy, int64_t cx0, int64_t cx1, size_t& from, Visit&& visit) const;
    // As ForEachIn, by the entries: visit(k).
    template <class Visit> void ForEachEntryIn(b2AABB box, Visit&& visit) const;
    void FindNearParticles(float skin);
    void FindNearFast(const ParticleBodies& bodies, float dt, float skin);
    static float Closing(const ParticleBodies& bodies, int a, int b, float dt);
    // kTouching or kMaybeTouching for circles `touch` apart at touching, their centres d2 apart
    // (squared).
    static int TouchMarks(float d2, float touch);
    void SortPairs(size_t circles, std::vector<Pair>& out);

    float m_size = 1.0f;
    float m_reachBound = 0.0f; // the farthest any particle's circles reach, as of the build
    b2AABB m_box{};            // of the particles' places
    std::vector<Entry> m_entries;
    std::vector<Point> m_points;
    std::vector<std::pair<int, int>> m_near; // particles, in cell order: the first m_nearCount
    size_t m_nearCount = 0;
    std::vector<Pair> m_found;
    std::vector<int> m_start;
    std::vector<int> m_fill;
};

// ---- queries (templates) ----------------------------------------------------------------------

template <class Visit>
void ParticleGrid::ForEachInRow(int64_t cy, int64_t cx0, int64_t cx1, size_t& from, Visit&& visit) const {
    const uint64_t last = Key(cx1, cy);
    size_t k = LowerBound(Key(cx0, cy), from);
    for (; k < m_entries.size() && m_entries[k].key <= last; ++k) {
        visit(k);
    }
    from = k;
}

template <class Visit> void ParticleGrid::ForEachEntryIn(b2AABB box, Visit&& visit) const {
    if (m_entries.empty()) {
        return;
    }
    const float grow = m_reachBound;
    const float x0 = std::max(box.lowerBound.x - grow, m_box.lowerBound.x);
    const float y0 = std::max(box.lowerBound.y - grow, m_box.lowerBound.y);
    const float x1 = std::min(box.upperBound.x + grow, m_box.upperBound.x);
    const float y1 = std::min(box.upperBound.y + grow, m_box.upperBound.y);
    if (!(x0 <= x1 && y0 <= y1)) {
        return;
    }
    const int64_t cx0 = Cell(x0);
    const int64_t cx1 = Cell(x1);
    size_t from = 0;
    for (int64_t cy = Cell(y0); cy <= Cell(y1); ++cy) {
        ForEachInRow(cy, cx0, cx1, from, visit);
    }
}

template <class Visit> void ParticleGrid::ForEachIn(b2AABB box, Visit&& visit) const {
    ForEachEntryIn(box, [&](size_t k) { visit(m_entries[k].particle); });
}

} // namespace kast
