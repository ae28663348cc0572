/*
 * Keeps the list of enabled renderers, works out which of them the main camera sees, and hands the
 * visible ones in draw order to the cached backdrop. Renderers join and leave through OnEnable and
 * OnDisable, which reach the world's system by way of Of. LateFrame closes the gaps that
 * departures left, then tells objects that went out of view; Render can run with gaps and passes
 * over them. Without a main camera, visibility stays as it was and nothing is drawn.
 */
#include "platform/render/render_system.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>

#include "platform/core/fields.h"
#include "platform/render/camera.h"
#include "platform/render/renderer_component.h"

namespace kast {

namespace {
const std::unordered_map<std::string, int>& LayerTable() {
    static const std::unordered_map<std::string, int> table = {
        {"Background", 0}, {"Default", 1}, {"Level", 2},   {"Matter", 3},
        {"Characters", 4}, {"Foreground", 5}, {"Effects", 6}, {"Overlay", 7},
    };
    return table;
}
} // namespace

// The fallback 1 has to stay equal to the place of "Default" in the table, so renumbering the
// layers touches both.
int SortingLayers::Order(const std::string& name) {
    auto it = LayerTable().find(name);
    return it == LayerTable().end() ? 1 : it->second;
}

bool SortingLayers::Known(const std::string& name) { return LayerTable().count(name) != 0; }

void RendererComponent::Describe(Fields& f) {
    f("sortingLayer", sortingLayer);
    f("orderInLayer", orderInLayer);
}

void RendererComponent::OnEnable() { RenderSystem::Of(world()).Add(*this); }

void RendererComponent::OnDisable() {
    RenderSystem::Of(world()).Remove(*this);
    // A renderer enabled again outside the view then counts as not yet seen, and triggers no
    // OnBecameInvisible.
    m_visible = false;
}

RenderSystem& RenderSystem::Of(World& world) {
    if (auto* s = world.System<RenderSystem>()) {
        return *s;
    }
    return world.AddSystem(std::make_unique<RenderSystem>());
}

void RenderSystem::Add(RendererComponent& r) {
    // Taken before the check below, so adding a listed renderer again still gives it a new number
    // and draws it last among equals in layer and order.
    r.m_sequence = ++m_nextSequence;
    if (r.m_slot < m_renderers.size() && m_renderers[r.m_slot] == &r) {
        return; // listed already
    }
    r.m_slot = m_renderers.size();
    m_renderers.push_back(&r);
}

void RenderSystem::Remove(RendererComponent& r) {
    // kNoSlot fails the size test, so removing a renderer twice counts no second hole.
    if (r.m_slot < m_renderers.size() && m_renderers[r.m_slot] == &r) {
        m_renderers[r.m_slot] = nullptr;
        ++m_holes;
    }
    r.m_slot = RendererComponent::kNoSlot;
}

void RenderSystem::CloseHoles() {
    if (m_holes == 0) {
        return;
    }
    // The rest keep their order but shift: in A, null, C the slot of C goes from 2 to 1, hence the
    // renumbering.
    std::erase(m_renderers, nullptr);
    for (size_t i = 0; i < m_renderers.size(); ++i) {
        m_renderers[i]->m_slot = i;
    }
    m_holes = 0;
}

void RenderSystem::LateFrame() {
    CloseHoles();
    Camera* cam = Camera::main();
    if (cam == nullptr) {
        return;
    }
    Bounds view = cam->ViewBounds();
    // A copy: OnBecameInvisible may disable renderers.
    std::vector<RendererComponent*> list = m_renderers;
    for (RendererComponent* r : list) {
        if (!r->IsAlive() || !r->isActiveAndEnabled()) {
            continue;
        }
        bool visible = r->WorldBounds().Overlaps(view);
        bool was = r->m_visible;
        // Stored before the callbacks run, so one that asks isVisible gets the new answer.
        r->m_visible = visible;
        if (was && !visible) {
            SceneObject& o = r->gameObject();
            for (size_t i = 0; i < o.components().size(); ++i) {
                Component* c = o.components()[i].get();
                if (c->isActiveAndEnabled()) {
                    c->OnBecameInvisible();
                }
            }
        }
    }
}

void RenderSystem::Render(Renderer& renderer) {
    Camera* cam = Camera::main();
    if (cam == nullptr) {
        return;
    }
    Bounds view = cam->ViewBounds();
    m_sorted.clear();
    for (RendererComponent* r : m_renderers) {
        // The null test is needed because a renderer disabled since the last LateFrame has left a
        // hole.
        if (r != nullptr && r->isActiveAndEnabled() && r->WorldBounds().Overlaps(view)) {
            // The layer's place is looked up once per renderer, not once per comparison.
            m_sorted.push_back({SortingLayers::Order(r->sortingLayer), r->orderInLayer, r->m_sequence, r});
        }
    }
    std::sort(m_sorted.begin(), m_sorted.end(), [](const DrawKey& a, const DrawKey& b) {
        if (a.layer != b.layer) {
            return a.layer < b.layer;
        }
        if (a.order != b.order) {
            return a.order < b.order;
        }
        return a.sequence < b.sequence;
    });
    // Each renderer's key, and where it may draw in pixels (the camera never turns the view).
    const Affine2 toPixels = cam->WorldToPixelMatrix(renderer.Width(), renderer.Height());
    // Entries are reused between frames, so a key may be left over from another renderer when
    // DrawKey returns false; `still` says whether it counts.
    m_items.resize(m_sorted.size());
    for (size_t i = 0; i < m_sorted.size(); ++i) {
        LayerCache::Item& item = m_items[i];
        const RendererComponent& r = *m_sorted[i].renderer;
        item.id = m_sorted[i].sequence;
        item.still = r.DrawKey(renderer, *cam, item.key);
        const Bounds b = r.DrawBounds();
        // The mapping may swap which corner is smaller on an axis, hence min and fabs: p (10, 50)
        // and q (30, 20) give x 9, y 19, width 22, height 32.
        const Vec2 p = toPixels.Apply(b.min);
        const Vec2 q = toPixels.Apply(b.max);
        // A pixel of slack for edges and outlines drawn at least a pixel wide.
        item.bounds = {std::min(p.x, q.x) - 1.0f, std::min(p.y, q.y) - 1.0f, std::fabs(q.x - p.x) + 2.0f,
                       std::fabs(q.y - p.y) + 2.0f};
    }
    // The world starts the frame from the camera's background, as the app clears it.
    m_backdrop.Draw(renderer, m_items, cam->backgroundColor,
                    [this, &renderer, cam](size_t i) { m_sorted[i].renderer->Draw(renderer, *cam); });
}

} // namespace kast
