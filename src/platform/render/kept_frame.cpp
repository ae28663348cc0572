#include "platform/render/kept_frame.h"

#include "platform/render/draw_hash.h"

#include <algorithm>

namespace kast {

namespace {
// How far ahead in last frame's commands one of this frame's is looked for: further than the
// commands a stirring item adds or drops, not so far that a frame of new commands costs much.
constexpr size_t kLookAhead = 64;
// A changed batch of at least this many triangles for each tile its bounds reach marks all of its
// bounds: so dense a mesh (a character) leaves hardly a tile of them untouched.
constexpr int64_t kTrianglesPerTile = 8;

// The whole pixel at or left of `v`, for the bounds of a shape: a truncation mended for negatives,
// far cheaper than a call to floor for every corner of a frame.
int PixelAtOrBelow(float v) {
    const float clamped = std::clamp(v, -1.0e8f, 1.0e8f);
    const int i = static_cast<int>(clamped);
    return i - (clamped < static_cast<float>(i) ? 1 : 0);
}

// The pixels a shape spanning these corners may touch (its centres, with a pixel to spare), inside
// `clip`.
PixelRect SpanBounds(float x0, float y0, float x1, float y1, const PixelRect& clip) {
    if (!(x1 >= x0) || !(y1 >= y0)) {
        return {}; // not a number
    }
    return PixelRect{PixelAtOrBelow(x0) - 1, PixelAtOrBelow(y0) - 1, PixelAtOrBelow(x1) + 2, PixelAtOrBelow(y1) + 2}
        .Intersect(clip);
}

PixelRect TriangleBounds(const Raster::Vertex* v, const PixelRect& clip) {
    return SpanBounds(std::min({v[0].x, v[1].x, v[2].x}), std::min({v[0].y, v[1].y, v[2].y}),
                      std::max({v[0].x, v[1].x, v[2].x}), std::max({v[0].y, v[1].y, v[2].y}), clip);
}

void HashRect(DrawHash& h, const PixelRect& r) {
    h.Value(r.x0);
    h.Value(r.y0);
    h.Value(r.x1);
    h.Value(r.y1);
}

// Tiles of the damage grid a rectangle reaches into.
int64_t TilesOver(const PixelRect& r) {
    if (r.Empty()) {
        return 0;
    }
    constexpr int t = FrameDamage::kTile;
    const int64_t columns = (r.x1 - 1) / t - r.x0 / t + 1;
    const int64_t rows = (r.y1 - 1) / t - r.y0 / t + 1;
    return columns * rows;
}
} // namespace

void KeptFrame::Commands::Clear() {
    commands.clear();
    corners.clear();
    lines.clear();
}

void KeptFrame::Begin(Color clear) {
    if (m_recording) {
        m_hasLast = false; // the last frame was never finished
    }
    m_recording = true;
    m_now.Clear();
    m_now.clear = clear;
}

void KeptFrame::Record(Command c, DrawHash& hash) {
    if (c.bounds.Empty()) {
        return; // draws nothing, here or anywhere
    }
    hash.Value(c.kind);
    hash.Value(c.blend);
    HashRect(hash, c.clip);
    c.hash = hash.Digest();
    m_now.commands.push_back(c);
}

void KeptFrame::AddTriangles(size_t first, BlendMode blend, const PixelRect& clip) {
    std::vector<Raster::Vertex>& corners = m_now.corners;
    if (first >= corners.size()) {
        return;
    }
    Command c;
    c.kind = Command::Kind::Triangles;
    c.blend = blend;
    c.clip = clip;
    c.first = first;
    c.count = corners.size() - first;
    float x0 = corners[first].x;
    float y0 = corners[first].y;
    float x1 = x0;
    float y1 = y0;
    for (size_t i = first; i < corners.size(); ++i) {
        const Raster::Vertex& v = corners[i];
        x0 = std::min(x0, v.x);
        x1 = std::max(x1, v.x);
        y0 = std::min(y0, v.y);
        y1 = std::max(y1, v.y);
    }
    c.bounds = SpanBounds(x0, y0, x1, y1, clip);
    DrawHash hash;
    hash.Bytes(corners.data() + first, c.count * sizeof(Raster::Vertex));
    Record(c, hash);
}

void KeptFrame::AddMask(Command c, std::string_view line, DrawHash& hash) {
    c.kind = Command::Kind::Mask;
    c.first = m_now.lines.size();
    m_now.lines.emplace_back(line);
    Record(c, hash);
}

void KeptFrame::AddLayer(Command c, DrawHash& hash) {
    c.kind = Command::Kind::Layer;
    HashRect(hash, c.bounds);
    Record(c, hash);
}

bool KeptFrame::Lays(uint32_t layer) const {
    return m_recording && std::any_of(m_now.commands.begin(), m_now.commands.end(), [layer](const Command& c) {
               return c.kind == Command::Kind::Layer && c.layer == layer;
           });
}

void KeptFrame::Flush(Raster& frame, Painter& painter) {
    if (!m_recording) {
        return;
    }
    m_recording = false;
    m_damage.Reset(frame.Width(), frame.Height());
    if (!m_hasLast || !(m_now.clear == m_last.clear)) {
        m_damage.MarkAll();
    } else {
        FindDamage(painter);
    }
    const Command* first = m_now.commands.empty() ? nullptr : &m_now.commands.front();
    // An opaque layer laid first over the whole area leaves nothing of the clear to see.
    const bool under = first != nullptr && first->kind == Command::Kind::Layer && painter.LayerOpaque(first->layer);
    const std::vector<PixelRect>& areas = m_damage.Rects();
    for (const PixelRect& area : areas) {
        if (!under || first->bounds.Intersect(area) != area) {
            frame.Fill(area, m_now.clear);
        }
        m_redrawn += static_cast<int64_t>(area.x1 - area.x0) * (area.y1 - area.y0);
    }
    // The areas never overlap, so each command may go over all of them before the next.
    for (const Command& c : m_now.commands) {
        Execute(c, areas, frame, painter);
    }
    std::swap(m_last, m_now);
    m_hasLast = true;
}

void KeptFrame::FindDamage(const Painter& painter) {
    // Commands of both frames are paired in order where they are the same; whatever is left over
    // (came, went or changed) marks the tiles it touches. A pixel outside them then meets the
    // same commands in the same order as last frame, and is left as it is.
    const std::vector<Command>& last = m_last.commands;
    size_t j = 0;
    for (const Command& c : m_now.commands) {
        const size_t end = std::min(last.size(), j + kLookAhead);
        size_t k = j;
        while (k < end && last[k].hash != c.hash) {
            ++k;
        }
        if (k == end) {
            MarkDamage(m_now, c);
            continue;
        }
        for (; j < k; ++j) {
            MarkDamage(m_last, last[j]);
        }
        if (c.kind == Command::Kind::Layer && c.version != last[k].version &&
            !painter.MarkLayerChanges(c.layer, last[k].version, c.version, c.bounds, m_damage)) {
            m_damage.Mark(c.bounds);
        }
        j = k + 1;
    }
    for (; j < last.size(); ++j) {
        MarkDamage(m_last, last[j]);
    }
}

void KeptFrame::MarkDamage(const Commands& list, const Command& c) {
    // A batch of sparks spread over the screen touches little of it and marks triangle by
    // triangle; a dense one marks its bounds at once.
    if (c.kind != Command::Kind::Triangles || static_cast<int64_t>(c.count / 3) >= kTrianglesPerTile * TilesOver(c.bounds)) {
        m_damage.Mark(c.bounds);
        return;
    }
    for (size_t t = c.first; t + 3 <= c.first + c.count; t += 3) {
        m_damage.Mark(TriangleBounds(list.corners.data() + t, c.clip));
    }
}

void KeptFrame::Execute(const Command& c, const std::vector<PixelRect>& areas, Raster& frame, Painter& painter) {
    m_clips.clear();
    for (const PixelRect& area : areas) {
        if (const PixelRect clip = c.bounds.Intersect(area); !clip.Empty()) {
            m_clips.push_back(clip);
        }
    }
    if (m_clips.empty()) {
        return;
    }
    if (c.kind != Command::Kind::Triangles) {
        painter.Paint(c, c.kind == Command::Kind::Mask ? std::string_view(m_now.lines[c.first]) : std::string_view(),
                      frame, m_clips);
        return;
    }
    for (size_t t = c.first; t + 3 <= c.first + c.count; t += 3) {
        const Raster::Vertex* v = m_now.corners.data() + t;
        if (m_clips.size() == 1) {
            frame.FillTriangle(v[0], v[1], v[2], c.blend, m_clips[0]);
            continue;
        }
        const PixelRect reach = TriangleBounds(v, c.bounds);
        for (const PixelRect& clip : m_clips) {
            if (!reach.Intersect(clip).Empty()) {
                frame.FillTriangle(v[0], v[1], v[2], c.blend, clip);
            }
        }
    }
}

} // namespace kast
