/*
 * Records drawing calls as commands over shared vertex, index and text arrays, hashing and
 * bounding each item as it goes. Reset comes first, then BeginItem, drawing and EndItem for each
 * item; Replay later hands a range of commands to a real renderer. Keep copies an item out with
 * its offsets counted from zero, and Restore shifts them back in at the end of a later recording.
 * m_itemStart marks where batches may begin to merge, which keeps every item's commands its own.
 */
#include "platform/render/draw_list.h"

#include <algorithm>
#include <cmath>

namespace kast {

void DrawList::Reset(Renderer& target) {
    m_target = &target;
    m_commands.clear();
    m_vertices.clear();
    m_indices.clear();
    // Only the count goes back to 0; the entries stay in m_texts for NextText to reuse. Items from
    // the previous recording no longer index anything meaningful after this, while Kept copies
    // stay usable.
    m_textCount = 0;
    m_itemStart = 0;
    m_clip.reset();
    m_blend = BlendMode::Normal;
}

// Commands before m_itemStart are closed to OpenBatch, so the item's first triangles get a new
// batch even when the state matches the one before.
void DrawList::BeginItem() {
    m_itemStart = m_commands.size();
    m_itemHash = DrawHash();
    m_itemBounds = {};
}

DrawList::Item DrawList::EndItem() {
    Item item{m_itemStart, m_commands.size(), m_itemHash.Digest(), m_itemBounds};
    m_itemStart = m_commands.size(); // nothing after joins this item's batches
    return item;
}

// The flag for having a clip goes in before its numbers, so no clip and a clip at zero differ.
void DrawList::StateTo(DrawHash& hash) const {
    hash.Value(m_blend);
    hash.Value(m_clip.has_value());
    if (m_clip) {
        hash.Float(m_clip->x);
        hash.Float(m_clip->y);
        hash.Float(m_clip->width);
        hash.Float(m_clip->height);
    }
}

void DrawList::Touch(ScreenRect box) {
    if (m_clip) {
        box = box.Intersect(*m_clip);
    }
    m_itemBounds = m_itemBounds.Union(box);
}

// Only the last command can be extended: its vertices and indices end their arrays, so appending
// keeps them in one run. Text in between closes the batch, which preserves the painting order.
DrawList::Command* DrawList::OpenBatch() {
    if (m_commands.size() <= m_itemStart) {
        return nullptr;
    }
    Command& last = m_commands.back();
    if (last.kind != Command::Kind::Triangles || last.blend != m_blend || last.clip != m_clip) {
        return nullptr;
    }
    return &last;
}

void DrawList::FillTriangles(std::span<const ColorVertex> vertices, std::span<const int> indices) {
    const size_t count = vertices.size();
    // An incomplete last triangle is dropped: 7 vertices without indices give 6 corners.
    const size_t triangleCorners = indices.empty() ? count - count % 3 : indices.size() - indices.size() % 3;
    if (triangleCorners == 0) {
        return;
    }
    // All indices are checked before anything is appended, so a refused call leaves the recording
    // and the hash untouched.
    for (size_t k = 0; k < triangleCorners && !indices.empty(); ++k) {
        if (indices[k] < 0 || static_cast<size_t>(indices[k]) >= count) {
            return; // refused whole, as a renderer would
        }
    }
    Command* batch = OpenBatch();
    if (batch == nullptr) {
        Command c;
        c.kind = Command::Kind::Triangles;
        c.blend = m_blend;
        c.clip = m_clip;
        c.firstVertex = m_vertices.size();
        c.firstIndex = m_indices.size();
        m_commands.push_back(c);
        batch = &m_commands.back();
        // The state is hashed once per batch; triangles that join later share it by OpenBatch's
        // test.
        StateTo(m_itemHash);
    }
    // Indices count from the batch's first vertex. With 4 vertices already in the batch, incoming
    // 0, 1, 2 are stored as 4, 5, 6. This has to be read before vertexCount grows.
    const int base = static_cast<int>(batch->vertexCount);
    m_vertices.insert(m_vertices.end(), vertices.begin(), vertices.end());
    if (indices.empty()) {
        for (size_t k = 0; k < triangleCorners; ++k) {
            m_indices.push_back(base + static_cast<int>(k));
        }
    } else {
        for (size_t k = 0; k < triangleCorners; ++k) {
            m_indices.push_back(base + indices[k]);
        }
    }
    batch->vertexCount += count;
    batch->indexCount += triangleCorners;
    m_itemHash.Bytes(vertices.data(), vertices.size_bytes());
    m_itemHash.Bytes(m_indices.data() + (m_indices.size() - triangleCorners), triangleCorners * sizeof(int));
    // There is at least one vertex here: with no indices the corner count proves it, and with
    // indices the range check would have returned.
    Vec2 lo = vertices[0].position;
    Vec2 hi = lo;
    for (const ColorVertex& v : vertices) {
        lo = {std::min(lo.x, v.position.x), std::min(lo.y, v.position.y)};
        hi = {std::max(hi.x, v.position.x), std::max(hi.y, v.position.y)};
    }
    // One pixel of margin on each side: corners from 10 to 20 give a box from 9 to 21.
    Touch({lo.x - 1.0f, lo.y - 1.0f, hi.x - lo.x + 2.0f, hi.y - lo.y + 2.0f});
}

void DrawList::DrawText(std::string_view utf8, float x, float y, float pixelSize, Color color, HAlign hAlign,
                        VAlign vAlign, bool bold) {
    AddText(utf8, x, y, pixelSize, color, 0.0f, hAlign, vAlign, bold);
}

void DrawList::DrawTextOutline(std::string_view utf8, float x, float y, float pixelSize, Color color,
                               float width, HAlign hAlign, VAlign vAlign, bool bold) {
    // AddText takes an outline of 0 to mean plain text, so without this test a zero width would
    // draw the text filled.
    if (width > 0.0f) {
        AddText(utf8, x, y, pixelSize, color, width, hAlign, vAlign, bold);
    }
}

void DrawList::AddText(std::string_view utf8, float x, float y, float pixelSize, Color color, float outline,
                       HAlign hAlign, VAlign vAlign, bool bold) {
    // Written as a negated comparison so that a NaN size is refused as well.
    if (utf8.empty() || !(pixelSize > 0.0f) || color.a <= 0.0f) {
        return;
    }
    // The slot may hold a text from an earlier recording, so every field must be assigned; one
    // added to TextCommand needs a line here and in the hash below, or stale values and missed
    // changes follow.
    TextCommand& t = NextText();
    t.utf8.assign(utf8);
    t.x = x;
    t.y = y;
    t.pixelSize = pixelSize;
    t.color = color;
    t.hAlign = hAlign;
    t.vAlign = vAlign;
    t.bold = bold;
    t.outline = outline;
    Command c;
    c.kind = outline > 0.0f ? Command::Kind::TextOutline : Command::Kind::Text;
    c.blend = m_blend;
    c.clip = m_clip;
    c.text = m_textCount - 1;
    m_commands.push_back(c);

    StateTo(m_itemHash);
    m_itemHash.Text(utf8);
    m_itemHash.Point({x, y});
    m_itemHash.Float(pixelSize);
    m_itemHash.Colour(color);
    m_itemHash.Value(hAlign);
    m_itemHash.Value(vAlign);
    m_itemHash.Value(bold);
    m_itemHash.Float(outline);
    // Where the text can ink: its measured box at the anchor, with room for overhanging glyphs.
    const TextSize size = MeasureText(utf8, pixelSize, bold);
    const float left = AlignedStart(x, size.width, hAlign);
    const float top = AlignedStart(y, size.height, vAlign);
    // At 20 pixels with an outline of 3 the slack is 2 + 2 + 3 = 7, so the box grows by 14 in
    // width and height.
    const float slack = 2.0f + pixelSize * 0.1f + outline;
    Touch({left - slack, top - slack, size.width + 2.0f * slack, size.height + 2.0f * slack});
}

// The reference holds until the next call, which may grow m_texts and move its entries.
DrawList::TextCommand& DrawList::NextText() {
    if (m_textCount == m_texts.size()) {
        m_texts.emplace_back();
    }
    return m_texts[m_textCount++];
}

// The item must come from the current recording, since its range indexes m_commands.
void DrawList::Keep(const Item& item, Kept& out) const {
    out.commands.clear();
    out.vertices.clear();
    out.indices.clear();
    out.texts.clear();
    out.hash = item.hash;
    out.bounds = item.bounds;
    for (size_t i = item.first; i < std::min(item.end, m_commands.size()); ++i) {
        Command c = m_commands[i];
        if (c.kind == Command::Kind::Triangles) {
            const size_t firstVertex = out.vertices.size();
            const size_t firstIndex = out.indices.size();
            out.vertices.insert(out.vertices.end(), m_vertices.begin() + static_cast<ptrdiff_t>(c.firstVertex),
                                m_vertices.begin() + static_cast<ptrdiff_t>(c.firstVertex + c.vertexCount));
            out.indices.insert(out.indices.end(), m_indices.begin() + static_cast<ptrdiff_t>(c.firstIndex),
                               m_indices.begin() + static_cast<ptrdiff_t>(c.firstIndex + c.indexCount));
            // Only the start offsets change. The indices themselves count from the batch's first
            // vertex, so they are copied as they are.
            c.firstVertex = firstVertex;
            c.firstIndex = firstIndex;
        } else {
            out.texts.push_back(m_texts[c.text]);
            c.text = out.texts.size() - 1;
        }
        out.commands.push_back(c);
    }
}

// Call it between items: it moves m_itemStart, so inside an open item the commands recorded
// earlier would fall out of that item's range.
DrawList::Item DrawList::Restore(const Kept& kept) {
    Item item{m_commands.size(), m_commands.size(), kept.hash, kept.bounds};
    // The sizes are taken before appending because they are the shift for the kept offsets: with
    // 200 vertices in the list, a kept batch starting at 30 starts at 230.
    const size_t firstVertex = m_vertices.size();
    const size_t firstIndex = m_indices.size();
    const size_t firstText = m_textCount;
    m_vertices.insert(m_vertices.end(), kept.vertices.begin(), kept.vertices.end());
    m_indices.insert(m_indices.end(), kept.indices.begin(), kept.indices.end());
    for (const TextCommand& t : kept.texts) {
        NextText() = t;
    }
    for (Command c : kept.commands) {
        if (c.kind == Command::Kind::Triangles) {
            c.firstVertex += firstVertex;
            c.firstIndex += firstIndex;
        } else {
            c.text += firstText;
        }
        m_commands.push_back(c);
    }
    item.end = m_commands.size();
    m_itemStart = m_commands.size(); // nothing after joins the restored batches
    return item;
}

TextSize DrawList::MeasureText(std::string_view utf8, float pixelSize, bool bold) {
    if (m_target == nullptr) {
        return {};
    }
    constexpr size_t kMostMeasured = 4096;
    // A different target may measure differently, so its serial empties the cache. Past the bound
    // everything is dropped at once, and the texts still in use are measured again.
    if (m_measuredFor != m_target->Serial() || m_measured.size() > kMostMeasured) {
        m_measured.clear();
        m_measuredFor = m_target->Serial();
    }
    // The size's bytes and the weight letter have a fixed length, so the text after them cannot be
    // confused with them. The member string keeps its room between calls.
    m_measureKey.assign(reinterpret_cast<const char*>(&pixelSize), sizeof pixelSize);
    m_measureKey += bold ? 'b' : 'r';
    m_measureKey += utf8;
    auto it = m_measured.find(m_measureKey);
    if (it == m_measured.end()) {
        it = m_measured.emplace(m_measureKey, m_target->MeasureText(utf8, pixelSize, bold)).first;
    }
    return it->second;
}

// State is set only where it differs from the target's. The target is left with the last command's
// blend mode and clip, so a caller that needs its own must set them again.
void DrawList::Replay(size_t first, size_t end, Renderer& target) const {
    end = std::min(end, m_commands.size());
    for (size_t i = first; i < end; ++i) {
        const Command& c = m_commands[i];
        if (target.GetBlendMode() != c.blend) {
            target.SetBlendMode(c.blend);
        }
        if (target.Clip() != c.clip) {
            if (c.clip) {
                target.SetClip(*c.clip);
            } else {
                target.ClearClip();
            }
        }
        if (c.kind == Command::Kind::Triangles) {
            target.FillTriangles(
                std::span<const ColorVertex>(m_vertices.data() + c.firstVertex, c.vertexCount),
                std::span<const int>(m_indices.data() + c.firstIndex, c.indexCount));
        } else if (c.kind == Command::Kind::Text) {
            const TextCommand& t = m_texts[c.text];
            target.DrawText(t.utf8, t.x, t.y, t.pixelSize, t.color, t.hAlign, t.vAlign, t.bold);
        } else {
            const TextCommand& t = m_texts[c.text];
            target.DrawTextOutline(t.utf8, t.x, t.y, t.pixelSize, t.color, t.outline, t.hAlign, t.vAlign,
                                   t.bold);
        }
    }
}

} // namespace kast
