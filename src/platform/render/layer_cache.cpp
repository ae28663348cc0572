#include "platform/render/layer_cache.h"

#include "platform/render/draw_hash.h"

#include <algorithm>

namespace kast {

namespace {
// Bounds of items drawn outside the picture are kept one by one up to this many, then merged: a
// looser test keeps more items out of the picture, never lets a wrong one in.
constexpr size_t kMaxBelow = 24;
// A mend of more areas than this merges them; of more than this share of the screen, draws the
// picture afresh instead.
constexpr size_t kMaxMendAreas = 8;
constexpr float kMaxMendShare = 0.5f;

float Area(const ScreenRect& r) {
    return r.Empty() ? 0.0f : r.width * r.height;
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
} // namespace

LayerCache::~LayerCache() {
    Release();
}

void LayerCache::Release() {
    if (m_layer != 0) {
        if (Renderer* r = Renderer::Live(m_rendererSerial)) {
            r->DestroyLayer(m_layer);
        }
    }
    m_layer = 0;
    m_holds = false;
}

void LayerCache::Reset() {
    m_holds = false;
    m_hasLastKey = false;
    m_keys.clear();
}

bool LayerCache::Supports(Renderer& renderer) {
    if (renderer.Serial() != m_rendererSerial) {
        if (m_layer != 0 && Renderer::Live(m_rendererSerial) != nullptr) {
            return false; // a passing renderer (a capture at another size) is drawn on directly
        }
        Release();
        m_hasLastKey = false;
        m_keys.clear();
        m_rendererSerial = renderer.Serial();
        m_layer = renderer.CreateLayer();
    }
    return m_layer != 0;
}

uint64_t LayerCache::Plan(std::span<const Item> items, std::optional<Color> base, const Renderer& renderer) {
    m_member.assign(items.size(), 0);
    m_below.clear();
    m_lastKeys.swap(m_keys);
    m_keys.clear();
    DrawHash hash;
    hash.Value(renderer.Width());
    hash.Value(renderer.Height());
    hash.Value(base.has_value());
    if (base) {
        hash.Colour(*base);
    }
    for (size_t i = 0; i < items.size(); ++i) {
        const Item& item = items[i];
        bool settled = false;
        if (item.still) {
            m_keys[item.id] = item.key;
            auto last = m_lastKeys.find(item.id);
            settled = last != m_lastKeys.end() && last->second == item.key;
        }
        if (item.bounds.Empty()) {
            // Draws nothing: in or out, it changes no pixel.
            m_member[i] = settled ? 1 : 0;
            continue;
        }
        bool member = settled;
        for (size_t k = 0; member && k < m_below.size(); ++k) {
            member = !item.bounds.Overlaps(m_below[k]);
        }
        if (member) {
            m_member[i] = 1;
            hash.Value(item.id);
            hash.Value(item.key);
            continue;
        }
        if (m_below.size() < kMaxBelow) {
            m_below.push_back(item.bounds);
        } else {
            m_below.back() = m_below.back().Union(item.bounds);
        }
    }
    return hash.Digest();
}

bool LayerCache::FindChanges(std::span<const Item> items, std::vector<ScreenRect>& areas) const {
    std::unordered_map<uint64_t, size_t> held;
    for (size_t h = 0; h < m_held.size(); ++h) {
        held[m_held[h].id] = h;
    }
    std::vector<uint8_t> matched(m_held.size(), 0);
    size_t lastKept = 0;
    bool anyKept = false;
    for (size_t i = 0; i < items.size(); ++i) {
        const Item& item = items[i];
        if (m_member[i] == 0 || item.bounds.Empty()) {
            continue;
        }
        auto found = held.find(item.id);
        if (found == held.end()) {
            areas.push_back(item.bounds); // came
            continue;
        }
        const Member& was = m_held[found->second];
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
    for (size_t h = 0; h < m_held.size(); ++h) {
        if (matched[h] == 0) {
            areas.push_back(m_held[h].bounds); // went
        }
    }
    Merge(areas);
    float total = 0.0f;
    for (const ScreenRect& r : areas) {
        total += Area(r);
    }
    return total <= m_heldSize * kMaxMendShare;
}

void LayerCache::Hold(std::span<const Item> items, uint64_t key, std::optional<Color> base,
                      const Renderer& renderer) {
    m_held.clear();
    m_heldAreas.clear();
    const ScreenRect frame{0.0f, 0.0f, static_cast<float>(renderer.Width()), static_cast<float>(renderer.Height())};
    for (size_t i = 0; i < items.size(); ++i) {
        if (m_member[i] != 0 && !items[i].bounds.Empty()) {
            m_held.push_back({items[i].id, items[i].key, items[i].bounds});
            m_heldAreas.push_back(items[i].bounds.Intersect(frame));
        }
    }
    // An opaque picture stands for the whole frame; a clear one is laid only where it holds
    // something: a bar at the top and a strip at the bottom, not all between.
    if (base) {
        m_heldAreas.assign(1, frame);
    } else {
        Merge(m_heldAreas);
    }
    m_heldSize = 0.0f;
    for (const ScreenRect& r : m_heldAreas) {
        m_heldSize += Area(r);
    }
    m_heldKey = key;
    m_holds = true;
}

bool LayerCache::Lay(Renderer& renderer) const {
    for (const ScreenRect& area : m_heldAreas) {
        if (!renderer.DrawLayer(m_layer, area)) {
            return false;
        }
    }
    return true;
}

LayerCache::Outcome LayerCache::Draw(Renderer& renderer, std::span<const Item> items, std::optional<Color> base,
                                     const std::function<void(size_t)>& draw) {
    if (!Supports(renderer)) {
        for (size_t i = 0; i < items.size(); ++i) {
            draw(i);
        }
        ++m_direct;
        return Outcome::Direct;
    }
    const uint64_t key = Plan(items, base, renderer);
    const bool anyMember = std::find(m_member.begin(), m_member.end(), uint8_t{1}) != m_member.end();
    const bool sameAsLast = m_hasLastKey && key == m_lastKey;
    m_lastKey = key;
    m_hasLastKey = true;
    auto drawOutside = [&] {
        for (size_t i = 0; i < items.size(); ++i) {
            if (m_member[i] == 0) {
                draw(i);
            }
        }
    };
    if (anyMember) {
        if (m_holds && key == m_heldKey) {
            if (Lay(renderer)) {
                drawOutside();
                ++m_served;
                return Outcome::Served;
            }
            m_holds = false; // emptied by a resize or a lost device
        }
        // A small change is mended at once. A picture drawn afresh over an old one waits until the
        // new set has held for two frames, so that a scene whose parts keep settling and stirring
        // in turn is drawn directly rather than over and over into the layer.
        std::vector<ScreenRect> areas;
        const bool mend = m_holds && FindChanges(items, areas);
        const bool afresh = sameAsLast || !m_holds;
        if (mend || afresh) {
            Outcome outcome = Outcome::Rebuilt;
            if (mend) {
                outcome = Outcome::Mended;
                for (const ScreenRect& area : areas) {
                    if (!renderer.BeginLayer(m_layer, base, area)) {
                        outcome = Outcome::Rebuilt;
                        break;
                    }
                    for (size_t i = 0; i < items.size(); ++i) {
                        if (m_member[i] != 0 && items[i].bounds.Overlaps(area)) {
                            draw(i);
                        }
                    }
                    renderer.EndLayer();
                }
            }
            bool drawn = outcome == Outcome::Mended;
            if (!drawn && afresh && renderer.BeginLayer(m_layer, base)) {
                for (size_t i = 0; i < items.size(); ++i) {
                    if (m_member[i] != 0) {
                        draw(i);
                    }
                }
                renderer.EndLayer();
                drawn = true;
            }
            if (drawn) {
                Hold(items, key, base, renderer);
                if (Lay(renderer)) {
                    drawOutside();
                    ++(outcome == Outcome::Mended ? m_mended : m_rebuilt);
                    return outcome;
                }
                m_holds = false;
            }
        }
    }
    for (size_t i = 0; i < items.size(); ++i) {
        draw(i);
    }
    ++m_direct;
    return Outcome::Direct;
}

} // namespace kast
