/*
 * Draws the level's particles in batches instead of one by one. Enabled blobs with the same look
 * and sorting share a Batch, and the first of them drawn in a render draws the whole batch while
 * the rest return at once. DrawBatch places the visible members in screen pixels, then builds and
 * fills one mesh for each pass of the look. OnEnable and OnDisable keep the membership, and each
 * blob remembers its slot so that it can leave quickly.
 */
#include "mechanics/matter_blob.h"

#include "platform/core/fields.h"
#include "platform/core/scene_object.h"
#include "platform/core/time.h"
#include "platform/render/camera.h"
#include "platform/render/renderer.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace kast {

namespace {

constexpr float kTwoPi = 2.0f * kPi;
// Must stay at or above the largest radius DrawBatch uses, now 3.4 for lava's glow; otherwise
// particles would vanish at the screen's edge while part of them still showed.
constexpr float kReach = 3.5f; // of the widest look (lava's glow), in particle radii

// Where a particle is drawn this frame, in screen pixels.
struct Placed {
    Vec2 centre;
    float radius = 0.0f; // pixels, the particle's own size
    float degrees = 0.0f;
    // This pointer and `rock` reach into a live blob, so they hold only during the DrawBatch call
    // that filled the list.
    const MatterBlob* blob = nullptr;
    const std::array<float, 7>* rock = nullptr;
};

int Segments(float pixels) {
    // A radius of 10 pixels gives 6 and is raised to 8, 30 pixels give 18, and from 40 pixels on
    // the count stays at 24.
    return std::clamp(static_cast<int>(pixels * 0.6f), 8, 24);
}

// A disc of flat colour out to `core` that fades to nothing at `outer`.
void AddFadedDisc(ShapeMesh& mesh, Vec2 c, float core, float outer, Color color) {
    const int n = Segments(outer);
    const Color clear = color.WithAlpha(0.0f);
    // The mesh already holds the discs added before this one, so its indices start from the
    // present vertex count.
    const int base = static_cast<int>(mesh.vertices.size());
    mesh.vertices.push_back({c, color});
    for (int k = 0; k < n; ++k) {
        const float a = kTwoPi * static_cast<float>(k) / static_cast<float>(n);
        const Vec2 d{std::cos(a), std::sin(a)};
        mesh.vertices.push_back({c + d * core, color});
        mesh.vertices.push_back({c + d * outer, clear});
    }
    for (int k = 0; k < n; ++k) {
        const int inner0 = base + 1 + 2 * k;
        const int outer0 = inner0 + 1;
        // After the centre the vertices lie in pairs, inner then outer. The modulo closes the
        // ring: with n = 8, the last step k = 7 joins base + 15 back to base + 1.
        const int inner1 = base + 1 + 2 * ((k + 1) % n);
        const int outer1 = inner1 + 1;
        // One triangle fills the core's slice and two fill the fading rim beyond it.
        mesh.indices.insert(mesh.indices.end(), {base, inner0, inner1, inner0, outer0, outer1, inner0, outer1, inner1});
    }
}

void AddSoft(ShapeMesh& mesh, Vec2 c, float r, Color inner) {
    mesh.AddSoftCircle(c, r, inner, inner.WithAlpha(0.0f), Segments(r));
}

// The particle's rock outline, screen pixels (y down, so the turn is mirrored).
void AddRock(ShapeMesh& mesh, const Placed& p, float scale, Color color) {
    std::array<Vec2, 7> pts;
    const float base = -p.degrees * kDeg2Rad;
    for (size_t k = 0; k < pts.size(); ++k) {
        const float a = base + kTwoPi * static_cast<float>(k) / static_cast<float>(pts.size());
        pts[k] = p.centre + Vec2{std::cos(a), std::sin(a)} * (p.radius * scale * (*p.rock)[k]);
    }
    mesh.AddPolygon(pts, color);
}

// A small hash of the particle's identity, so each stone has its own outline and flecks.
uint32_t Mix(uint64_t v) {
    v ^= v >> 33;
    v *= 0xff51afd7ed558ccdULL;
    v ^= v >> 33;
    v *= 0xc4ceb9fe1a85ec53ULL;
    v ^= v >> 33;
    return static_cast<uint32_t>(v);
}

} // namespace

struct MatterBlob::Batch {
    Look look = Look::Water;
    int layerOrder = 0;
    int orderInLayer = 0;
    std::vector<MatterBlob*> members;
    // The render this batch was last drawn in: a frame, a target and a camera.
    uint64_t frame = ~0ULL;
    const Renderer* renderer = nullptr;
    const Camera* camera = nullptr;
    std::vector<Placed> placed;
    ShapeMesh mesh;
};

MatterBlob::Batch& MatterBlob::BatchFor(Look look, int layerOrder, int orderInLayer) {
    // Batches are kept for the life of the program, and each is allocated on its own, so a blob's
    // m_batch stays valid when this list grows.
    static std::vector<std::unique_ptr<Batch>> batches;
    for (const auto& b : batches) {
        if (b->look == look && b->layerOrder == layerOrder && b->orderInLayer == orderInLayer) {
            return *b;
        }
    }
    auto b = std::make_unique<Batch>();
    b->look = look;
    b->layerOrder = layerOrder;
    b->orderInLayer = orderInLayer;
    batches.push_back(std::move(b));
    return *batches.back();
}

void MatterBlob::Describe(Fields& f) {
    RendererComponent::Describe(f);
    f("look", look, kLookNames);
    f("radius", radius);
    f("color", color);
    f("coreColor", coreColor);
    f("edgeColor", edgeColor);
}

void MatterBlob::OnEnable() {
    RendererComponent::OnEnable();
    // The batch is chosen from the values at this moment. A later change to look or sorting moves
    // the blob to another batch only when it is enabled again.
    m_batch = &BatchFor(look, SortingLayers::Order(sortingLayer), orderInLayer);
    m_slot = m_batch->members.size();
    m_batch->members.push_back(this);
    if (look == Look::Stone) {
        uint32_t h = Mix(gameObject().instanceId());
        for (float& r : m_rock) {
            // The low byte of the hash maps 0 to 255 onto 0.86 to 1.08, the length of one corner
            // in radii. The same instance id gives the same outline each time the stone is
            // enabled.
            r = 0.86f + 0.22f * static_cast<float>(h & 0xFF) / 255.0f;
            h = Mix(h + 0x9e3779b9U);
        }
    }
}

void MatterBlob::OnDisable() {
    if (m_batch != nullptr) {
        std::vector<MatterBlob*>& m = m_batch->members;
        // Removal without shifting: the last member takes the freed slot and is told its new
        // place. With A, B, C and A leaving, C moves to slot 0. If the leaving blob is itself the
        // last, both assignments change nothing.
        m[m_slot] = m.back();
        m[m_slot]->m_slot = m_slot;
        m.pop_back();
        m_batch = nullptr;
    }
    RendererComponent::OnDisable();
}

int MatterBlob::BatchSize() const {
    return m_batch != nullptr ? static_cast<int>(m_batch->members.size()) : 0;
}

float MatterBlob::WorldRadius() const {
    const Vec2 s = transform().lossyScale();
    // Takes the larger axis, so a stretched particle still draws round. The absolute values keep
    // the radius positive under a mirrored scale.
    return radius * std::max(std::fabs(s.x), std::fabs(s.y));
}

Bounds MatterBlob::WorldBounds() const {
    const float r = WorldRadius() * 2.2f;
    return Bounds::FromCenter(transform().position(), {r, r});
}

Bounds MatterBlob::DrawBounds() const {
    // The same reach as the cull in DrawBatch, so both agree on how far a particle can show.
    const float r = WorldRadius() * kReach;
    return Bounds::FromCenter(transform().position(), {r, r});
}

void MatterBlob::Draw(Renderer& renderer, const Camera& camera) {
    Batch* b = m_batch;
    // All three values must match for the batch to count as drawn, so a second camera or another
    // render target in the same frame draws it again.
    if (b == nullptr || (b->frame == Time::frameCount && b->renderer == &renderer && b->camera == &camera)) {
        return;
    }
    b->frame = Time::frameCount;
    b->renderer = &renderer;
    b->camera = &camera;
    DrawBatch(*b, renderer, camera);
}

void MatterBlob::DrawBatch(Batch& batch, Renderer& renderer, const Camera& camera) {
    const Affine2 toPixels = camera.WorldToPixelMatrix(renderer.Width(), renderer.Height());
    // The length of this pair gives the scale even when the camera is turned. It serves for both
    // axes, which takes the scale to be uniform.
    const float pixelsPerUnit = std::sqrt(toPixels.a * toPixels.a + toPixels.b * toPixels.b);
    Bounds view = camera.ViewBounds();
    batch.placed.clear();
    for (const MatterBlob* m : batch.members) {
        const float r = m->WorldRadius();
        const Vec2 c = m->transform().position();
        const float reach = r * kReach;
        // Tested with the full reach and not the centre, so a particle just outside the view still
        // lends its glow to the edge.
        if (c.x + reach < view.min.x || c.x - reach > view.max.x || c.y + reach < view.min.y ||
            c.y - reach > view.max.y) {
            continue;
        }
        batch.placed.push_back({toPixels.Apply(c), r * pixelsPerUnit, m->transform().rotation(), m, &m->m_rock});
    }
    if (batch.placed.empty()) {
        return;
    }
    ShapeMesh& mesh = batch.mesh;
    auto flush = [&renderer, &mesh](BlendMode mode) {
        if (mesh.Empty()) {
            return;
        }
        // The blend mode found here is put back after the fill, so what the renderer draws next is
        // unaffected.
        const BlendMode before = renderer.GetBlendMode();
        renderer.SetBlendMode(mode);
        renderer.FillTriangles(mesh.vertices, mesh.indices);
        renderer.SetBlendMode(before);
        mesh.Clear();
    };
    // Each pass over every particle: so one particle's core never sits under its neighbour's rim.
    auto pass = [&batch, &mesh, &flush](BlendMode mode, auto&& add) {
        mesh.Clear();
        for (const Placed& p : batch.placed) {
            add(p);
        }
        flush(mode);
    };
    const Vec2 sheenOffset{-0.25f, -0.3f}; // up and to the left, in pixels' y-down frame
    switch (batch.look) {
    case Look::Water:
        pass(BlendMode::Normal, [&mesh](const Placed& p) {
            AddFadedDisc(mesh, p.centre, p.radius * 1.35f, p.radius * 2.1f, p.blob->color);
        });
        pass(BlendMode::Normal, [&mesh, sheenOffset](const Placed& p) {
            AddSoft(mesh, p.centre + sheenOffset * p.radius, p.radius * 0.9f, p.blob->coreColor);
        });
        break;
    case Look::Lava:
        pass(BlendMode::Additive, [&mesh](const Placed& p) {
            // An edge colour with zero alpha turns the glow off and saves its triangles.
            if (p.blob->edgeColor.a > 0.0f) {
                AddSoft(mesh, p.centre, p.radius * 3.4f, p.blob->edgeColor);
            }
        });
        pass(BlendMode::Normal, [&mesh](const Placed& p) {
            AddFadedDisc(mesh, p.centre, p.radius * 1.3f, p.radius * 2.0f, p.blob->color);
        });
        pass(BlendMode::Additive, [&mesh](const Placed& p) {
            AddSoft(mesh, p.centre, p.radius * 1.1f, p.blob->coreColor);
        });
        break;
    case Look::Gas:
        pass(BlendMode::Normal, [&mesh](const Placed& p) {
            AddFadedDisc(mesh, p.centre, p.radius * 0.8f, p.radius * 2.6f, p.blob->color);
        });
        pass(BlendMode::Normal, [&mesh](const Placed& p) { AddSoft(mesh, p.centre, p.radius, p.blob->coreColor); });
        break;
    case Look::Stone:
        // The same outline is drawn twice, larger in the edge colour and then smaller in the main
        // colour, which leaves a rim of about 0.18 radii.
        pass(BlendMode::Normal, [&mesh](const Placed& p) { AddRock(mesh, p, 1.38f, p.blob->edgeColor); });
        pass(BlendMode::Normal, [&mesh](const Placed& p) { AddRock(mesh, p, 1.2f, p.blob->color); });
        pass(BlendMode::Normal, [&mesh](const Placed& p) {
            const float turn = -p.degrees * kDeg2Rad;
            for (int k = 0; k < 3; ++k) {
                // The first three outline values spread the angles of the flecks and the next
                // three their distances, so the flecks belong to the stone and turn with it.
                const float a = turn + (*p.rock)[static_cast<size_t>(k)] * 9.0f + static_cast<float>(k) * 2.1f;
                // Maps an outline value back to 0 to 1 and then to 0.25 to 0.65 radii: 0.97 gives
                // 0.5, hence 0.45. With its own size of 0.17 a fleck ends at 0.82 at most, inside
                // the stone's body.
                const float d = p.radius * (0.25f + 0.4f * ((*p.rock)[static_cast<size_t>(k + 3)] - 0.86f) / 0.22f);
                const Color c = k == 1 ? p.blob->coreColor : p.blob->edgeColor;
                mesh.AddCircle(p.centre + Vec2{std::cos(a), std::sin(a)} * d, p.radius * 0.17f, c, 6);
            }
        });
        break;
    case Look::Ember:
        pass(BlendMode::Additive, [&mesh](const Placed& p) { AddSoft(mesh, p.centre, p.radius * 1.4f, p.blob->coreColor); });
        break;
    case Look::Bubble:
        pass(BlendMode::Normal, [&mesh](const Placed& p) { AddSoft(mesh, p.centre, p.radius, p.blob->coreColor); });
        break;
    }
}

} // namespace kast
