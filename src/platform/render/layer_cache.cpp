#include "platform/render/layer_cache.h"

#include "platform/render/draw_hash.h"

#include <algorithm>

namespace kast {

namespace {
// Bounds of items drawn outside a picture are kept one by one up to this many, then merged: a
// looser test keeps more items out of the picture, never lets a wrong one in.
constexpr size_t kMaxBelow = 24;
// A mend of more areas than this merges them; of more than this share of the picture, draws it
// afresh instead.
constexpr size_t kMaxMendAreas = 8;
constexpr float kMaxMendShare = 0.5f;
// What a stirring item has covered lately counts as its reach while it is at most this many times
// its own size (a pulse, a sway); past it (a pin flying off) only where it is now.
constexpr float kMostReach = 4.0f;
// Frames of drawing the same after which a change is taken as a step (mended into its picture at
// once) rather than a stir (drawn directly until it has held as long again).
constexpr int kLongStill = 8;

float Area(const ScreenRect& r) {
    return r.Empty() ? 0.0f : r.width * r.height;
}

bool OverlapsAny(const ScreenRect& r, const std::vector<ScreenRect>& list) {
    return std::any_of(list.begin(), list.end(), [&r](const ScreenRect& o) { return r.Overlaps(o); });
}

void AddBelow(std::vector<ScreenRect>& list, const ScreenRect& r) {
    if (list.size() < kMaxBelow) {
        list.push_back(r);
    } else {
        list.back() = list.back().Union(r);
    }
}

// Joins overlapping rectangles until none overlap, and then the last ones until few are left.
void Merge(std::vector<ScreenRect>& areas) {
    std::erase_if(areas, [](const ScreenRect& r) { return r.Empty(); });
    bool joined = true;
    while (joined) {
        joined = false;
        for (size_t i = 0; i < areas.size() && !joined; ++i) {
            for (size_t k = i + 1; k < areas.size(); ++k) {
                if (areas[i].Overlaps(areas[k])) {
                    areas[i] = areas[i].Union(areas[k]);
                    areas.erase(areas.begin() + static_cast<ptrdiff_t>(k));
                    joined = true;
                    break;
                }
            }
        }
        if (!joined && areas.size() > kMaxMendAreas) {
            areas[areas.size() - 2] = areas[areas.size() - 2].Union(areas.back());
            areas.pop_back();
            joined = true;
        }
    }
}

ScreenRect FrameOf(const Renderer& renderer) {
    return {0.0f, 0.0f, static_cast<float>(renderer.Width()), static_cast<float>(renderer.Height())};
}
} // namespace

LayerCache::~LayerCache() {
    Release();
}

void LayerCache::Release() {
    Renderer* r = Renderer::Live(m_rendererSerial);
    for (Picture& p : m_pictures) {
        if (p.layer != 0 && r != nullptr) {
            r->DestroyLayer(p.layer);
        }
        p = Picture{};
    }
    m_layered = false;
}

void LayerCache::Reset() {
    for (Picture& p : m_pictures) {
        p.holds = false;
        p.hasLastKey = false;
    }
    m_seen.clear();
}

bool LayerCache::Supports(Renderer& renderer) {
    if (renderer.Serial() != m_rendererSerial) {
        if (m_layered && Renderer::Live(m_rendererSerial) != nullptr) {
            return false; // a passing renderer (a capture at another size) is drawn on directly
        }
        Release();
        m_seen.clear();
        m_rendererSerial = renderer.Serial();
        m_pictures[0].layer = renderer.CreateLayer();
        m_layered = m_pictures[0].layer != 0;
    }
    return m_layered;
}

void LayerCache::Plan(std::span<const Item> items, std::optional<Color> base, const Renderer& renderer) {
    m_group.assign(items.size(), -1);
    m_lastSeen.swap(m_seen);
    m_seen.clear();
    m_lastReach.swap(m_reach);
    m_reach.clear();
    std::vector<DrawHash> hashes(m_pictures.size());
    for (size_t g = 0; g < m_pictures.size(); ++g) {
        m_pictures[g].used = false;
        m_pictures[g].laid = false;
        hashes[g].Value(renderer.Width());
        hashes[g].Value(renderer.Height());
    }
    hashes[0].Value(base.has_value());
    if (base) {
        hashes[0].Colour(*base);
    }
    std::vector<ScreenRect> belowFirst;   // drawn after the first picture is laid, outside it
    std::vector<ScreenRect> belowCurrent; // drawn after the current later picture, outside it
    int current = -1;
    size_t next = 1;
    auto join = [&](size_t i, size_t g) {
        m_group[i] = static_cast<int>(g);
        m_pictures[g].used = true;
        hashes[g].Value(items[i].id);
        hashes[g].Value(items[i].key);
    };
    for (size_t i = 0; i < items.size(); ++i) {
        const Item& item = items[i];
        bool settled = false;
        if (item.still) {
            auto last = m_lastSeen.find(item.id);
            const bool known = last != m_lastSeen.end();
            const bool same = known && last->second.key == item.key;
            const int frames = same ? last->second.frames + 1 : 0;
            const bool longStill = known && last->second.frames >= kLongStill;
            // A change after a short while of the same is a stir, and the item keeps out of the
            // pictures until it has held as long again: a logo that bobs a pixel every few frames
            // is drawn directly, not mended into its picture and out of it by turns.
            const bool stirring = same ? last->second.stirring && frames < kLongStill : known && !longStill;
            m_seen[item.id] = {item.key, frames, stirring};
            // The same as last frame, or a first change after a good while of the same.
            settled = (same && !stirring) || longStill;
        }
        if (item.bounds.Empty()) {
            // Draws nothing: in a picture or out, it changes no pixel.
            m_group[i] = settled ? 0 : -1;
            continue;
        }
        if (settled && !OverlapsAny(item.bounds, belowFirst)) {
            join(i, 0);
            continue;
        }
        // What stirs blocks the pictures with all it has covered lately: a pulsing button keeps the
        // same neighbours out of them every frame, rather than letting one in and out by turns.
        ScreenRect reach = item.bounds;
        if (!settled) {
            if (auto last = m_lastReach.find(item.id); last != m_lastReach.end()) {
                const ScreenRect grown = last->second.Union(item.bounds);
                reach = Area(grown) <= Area(item.bounds) * kMostReach ? grown : item.bounds;
            }
            m_reach[item.id] = reach;
        }
        AddBelow(belowFirst, reach);
        if (settled && current >= 0 && !OverlapsAny(item.bounds, belowCurrent)) {
            join(i, static_cast<size_t>(current));
            continue;
        }
        if (settled && next < m_pictures.size()) {
            current = static_cast<int>(next++);
            belowCurrent.clear();
            m_pictures[static_cast<size_t>(current)].start = i;
            join(i, static_cast<size_t>(current));
            continue;
        }
        if (current >= 0) {
            AddBelow(belowCurrent, reach);
        }
    }
    for (size_t g = 0; g < m_pictures.size(); ++g) {
        m_pictures[g].key = hashes[g].Digest();
    }
}

bool LayerCache::FindChanges(size_t g, std::span<const Item> items, std::vector<ScreenRect>& areas) const {
    const Picture& p = m_pictures[g];
    std::unordered_map<uint64_t, size_t> held;
    for (size_t h = 0; h < p.held.size(); ++h) {
        held[p.held[h].id] = h;
    }
    std::vector<uint8_t> matched(p.held.size(), 0);
    size_t lastKept = 0;
    bool anyKept = false;
    for (size_t i = 0; i < items.size(); ++i) {
        const Item& item = items[i];
        if (m_group[i] != static_cast<int>(g) || item.bounds.Empty()) {
            continue;
        }
        auto found = held.find(item.id);
        if (found == held.end()) {
            areas.push_back(item.bounds); // came
            continue;
        }
        const Member& was = p.held[found->second];
        matched[found->second] = 1;
        if (was.key == item.key && was.bounds == item.bounds) {
            if (anyKept && found->second < lastKept) {
                return false; // items that stay swapped places
            }
            lastKept = found->second;
            anyKept = true;
            continue;
        }
        areas.push_back(was.bounds); // changed
        areas.push_back(item.bounds);
    }
    for (size_t h = 0; h < p.held.size(); ++h) {
        if (matched[h] == 0) {
            areas.push_back(p.held[h].bounds); // went
        }
    }
    Merge(areas);
    float total = 0.0f;
    for (const ScreenRect& r : areas) {
        total += Area(r);
    }
    return total <= p.size * kMaxMendShare;
}

void LayerCache::Hold(size_t g, std::span<const Item> items, std::optional<Color> base,
                      const Renderer& renderer) {
    Picture& p = m_pictures[g];
    p.held.clear();
    p.areas.clear();
    const ScreenRect frame = FrameOf(renderer);
    for (size_t i = 0; i < items.size(); ++i) {
        if (m_group[i] == static_cast<int>(g) && !items[i].bounds.Empty()) {
            p.held.push_back({items[i].id, items[i].key, items[i].bounds});
            p.areas.push_back(items[i].bounds.Intersect(frame));
        }
    }
    // An opaque picture stands for the whole frame; a clear one is laid only where it holds
    // something: a bar at the top and a strip at the bottom, not all between.
    if (g == 0 && base) {
        p.areas.assign(1, frame);
    } else {
        Merge(p.areas);
    }
    p.size = 0.0f;
    for (const ScreenRect& r : p.areas) {
        p.size += Area(r);
    }
    p.heldKey = p.key;
    p.holds = true;
}

bool LayerCache::Lay(size_t g, Renderer& renderer) const {
    const Picture& p = m_pictures[g];
    for (const ScreenRect& area : p.areas) {
        if (!renderer.DrawLayer(p.layer, area)) {
            return false;
        }
    }
    return true;
}

bool LayerCache::Update(size_t g, Renderer& renderer, std::span<const Item> items, std::optional<Color> base,
                        const std::function<void(size_t)>& draw, Outcome& outcome) {
    Picture& p = m_pictures[g];
    const std::optional<Color> fill = g == 0 ? base : std::nullopt;
    if (p.layer == 0 && (p.layer = renderer.CreateLayer()) == 0) {
        return false;
    }
    const bool sameAsLast = p.hasLastKey && p.key == p.lastKey;
    p.lastKey = p.key;
    p.hasLastKey = true;
    if (p.holds && p.key == p.heldKey) {
        return true;
    }
    auto drawMembers = [&](const ScreenRect* area) {
        for (size_t i = 0; i < items.size(); ++i) {
            if (m_group[i] == static_cast<int>(g) && (area == nullptr || items[i].bounds.Overlaps(*area))) {
                draw(i);
            }
        }
    };
    // A small change is mended at once. A picture drawn afresh over an old one waits until the new
    // set has held for two frames, so that a scene whose parts keep settling and stirring in turn
    // is drawn directly rather than over and over into the layer.
    std::vector<ScreenRect> areas;
    if (p.holds && FindChanges(g, items, areas)) {
        bool mended = true;
        for (const ScreenRect& area : areas) {
            if (!renderer.BeginLayer(p.layer, fill, area)) {
                mended = false;
                break;
            }
            drawMembers(&area);
            renderer.EndLayer();
        }
        if (mended) {
            Hold(g, items, base, renderer);
            outcome = std::min(outcome, Outcome::Mended);
            return true;
        }
        p.holds = false; // half mended: only a fresh picture will do
    }
    if ((sameAsLast || !p.holds) && renderer.BeginLayer(p.layer, fill)) {
        drawMembers(nullptr);
        renderer.EndLayer();
        Hold(g, items, base, renderer);
        outcome = Outcome::Rebuilt;
        return true;
    }
    return false;
}

LayerCache::Outcome LayerCache::Draw(Renderer& renderer, std::span<const Item> items,
                                     std::optional<Color> base, const std::function<void(size_t)>& draw) {
    if (!Supports(renderer)) {
        for (size_t i = 0; i < items.size(); ++i) {
            draw(i);
        }
        ++m_direct;
        return Outcome::Direct;
    }
    Plan(items, base, renderer);
    // The pictures first, each brought up to this frame; then the frame, in the items' order.
    Outcome outcome = Outcome::Served;
    for (size_t g = 0; g < m_pictures.size(); ++g) {
        Picture& p = m_pictures[g];
        p.laid = p.used && Update(g, renderer, items, base, draw, outcome);
    }
    if (m_pictures[0].laid && !Lay(0, renderer)) {
        m_pictures[0].laid = false; // emptied by a resize or a lost device
        m_pictures[0].holds = false;
    }
    for (size_t i = 0; i < items.size(); ++i) {
        const int g = m_group[i];
        Picture* p = g >= 0 ? &m_pictures[static_cast<size_t>(g)] : nullptr;
        if (p != nullptr && p->laid && g > 0 && p->start == i && !Lay(static_cast<size_t>(g), renderer)) {
            p->laid = false;
            p->holds = false;
        }
        if (p == nullptr || !p->laid) {
            draw(i);
        }
    }
    if (std::none_of(m_pictures.begin(), m_pictures.end(), [](const Picture& p) { return p.laid; })) {
        ++m_direct;
        return Outcome::Direct;
    }
    ++(outcome == Outcome::Rebuilt ? m_rebuilt : outcome == Outcome::Mended ? m_mended : m_served);
    return outcome;
}

} // namespace kast
