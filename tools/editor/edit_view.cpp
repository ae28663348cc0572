/*
 * Holds a level being edited in a world of its own, draws it through an editor camera, and answers
 * which part lies under a point. Build comes first: it replaces the world and lists the direct
 * children of the level's root as parts. Those pointers belong to the world, and part indexes
 * follow that list, so both hold only until the next Build. SetView and Render then aim the camera
 * and draw.
 */
#include "editor/edit_view.h"

#include "platform/content/content.h"
#include "platform/core/scene_object.h"
#include "platform/core/transform.h"
#include "platform/physics/collider_2d.h"
#include "platform/render/camera.h"
#include "platform/render/renderer.h"
#include "platform/render/renderer_component.h"

#include <algorithm>

namespace kast::editor {

namespace {

constexpr const char* kPlayScene = "scenes/MainGame.json";
constexpr float kMarkHalf = 0.18f; // half the square that stands for a part with no extent

// The play scene's backdrop, so the level sits on what the player sees behind it.
void BuildBackdrop(World& world) {
    const Json* scene = Content::LoadJson(kPlayScene);
    // Without the scene or its objects the level is simply shown with no backdrop.
    if (scene == nullptr || !scene->contains("objects")) {
        return;
    }
    for (const Json& node : (*scene)["objects"]) {
        if (node.value("name", std::string()) == "Background") {
            // Faults in the play scene are kept out of the caller's list, which is about the level
            // being edited.
            ContentErrors ignored;
            Content::Build(world, node, kPlayScene, nullptr, &ignored);
        }
    }
}

// Visits a parent before its children, inactive objects included; callers filter those themselves.
void Walk(const SceneObject& o, const std::function<void(const SceneObject&)>& f) {
    f(o);
    for (Transform* t : o.transform.children()) {
        Walk(t->gameObject(), f);
    }
}

} // namespace

EditView::EditView() = default;
EditView::~EditView() = default;

bool EditView::Build(const Json& level, const std::string& file, ContentErrors& errors) {
    // Parts and camera point into the old world, so they are dropped before it is destroyed.
    m_parts.clear();
    m_camera = nullptr;
    m_world.reset(); // one world at a time: the old one goes before the new one starts
    m_world = std::make_unique<World>();
    BuildBackdrop(*m_world);
    Json cameraNode = {{"name", "Editor Camera"},
                       {"tag", "MainCamera"},
                       {"components", Json::array({{{"type", "Camera"}}})}};
    // A camera that fails to build doesn't stop the level: the pointer stays null, SetView does
    // nothing and Render clears to black.
    if (SceneObject* cam = Content::Build(*m_world, cameraNode, "editor", nullptr, &errors)) {
        m_camera = cam->GetComponent<Camera>();
    }
    SceneObject* root = Content::Build(*m_world, level, file, nullptr, &errors);
    // On failure the new world stays, with its backdrop and camera but no parts.
    if (root == nullptr) {
        return false;
    }
    for (Transform* t : root->transform.children()) {
        m_parts.push_back(&t->gameObject());
    }
    // Starts run once, with no time passing: characters take their standing pose.
    m_world->Frame(0.0f);
    return true;
}

void EditView::SetView(Vec2 center, float halfHeight) {
    if (m_camera != nullptr) {
        m_camera->transform().SetPosition(center);
        m_camera->orthographicSize = halfHeight;
    }
}

Bounds EditView::PartBounds(size_t index) const {
    SceneObject* part = Part(index);
    if (part == nullptr) {
        return {};
    }
    bool any = false;
    Bounds out;
    // The first box replaces the default one instead of merging with it, which could stretch the
    // result towards a place where the part isn't.
    auto grow = [&](const Bounds& b) {
        if (!any) {
            out = b;
            any = true;
        } else {
            out.min = {std::min(out.min.x, b.min.x), std::min(out.min.y, b.min.y)};
            out.max = {std::max(out.max.x, b.max.x), std::max(out.max.y, b.max.y)};
        }
    };
    Walk(*part, [&](const SceneObject& o) {
        if (!o.activeInHierarchy()) {
            return;
        }
        for (const RendererComponent* r : o.GetComponents<RendererComponent>()) {
            if (r->enabled()) {
                grow(r->WorldBounds());
            }
        }
        for (const Collider2D* c : o.GetComponents<Collider2D>()) {
            grow(c->bounds());
        }
    });
    if (!any) {
        // A part at (2, 1) with nothing to measure gets the box from (1.82, 0.82) to (2.18, 1.18),
        // so it can still be picked.
        return Bounds::FromCenter(part->transform.position(), {kMarkHalf, kMarkHalf});
    }
    return out;
}

bool EditView::PartDraws(size_t index) const {
    SceneObject* part = Part(index);
    bool draws = false;
    if (part != nullptr) {
        Walk(*part, [&](const SceneObject& o) {
            // Unlike PartBounds, this counts a disabled renderer too, as long as its object is
            // active.
            draws = draws || (o.activeInHierarchy() && !o.GetComponents<RendererComponent>().empty());
        });
    }
    return draws;
}

int EditView::Pick(Vec2 point) const {
    int best = -1;
    float bestArea = 0.0f;
    for (size_t i = 0; i < m_parts.size(); ++i) {
        Bounds b = PartBounds(i);
        if (point.x < b.min.x || point.x > b.max.x || point.y < b.min.y || point.y > b.max.y) {
            continue;
        }
        Vec2 size = b.Size();
        float area = size.x * size.y;
        // The smallest box wins, so a small part can be picked in front of a large one around it.
        // On a tie the later part wins: areas 4, 1 and 1 give index 2. A point on the edge counts
        // as inside, and -1 means nothing was hit.
        if (best < 0 || area <= bestArea) {
            best = static_cast<int>(i);
            bestArea = area;
        }
    }
    return best;
}

void EditView::Render(Renderer& renderer) {
    renderer.BeginFrame(m_camera != nullptr ? m_camera->backgroundColor : Color{0, 0, 0, 1});
    if (m_world) {
        m_world->Render(renderer);
    }
    renderer.EndFrame();
}

} // namespace kast::editor
