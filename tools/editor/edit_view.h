#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/content/content_error.h"
#include "platform/content/json_fields.h"
#include "platform/core/math.h"
#include "platform/core/world.h"

namespace kast {
class Camera;
class Renderer;
} // namespace kast

namespace kast::editor {

// The level as the game draws it, standing still: the document's template built into a world of
// its own with the play scene's background, seen through the editor's camera. Nothing moves in
// it; every change of the document builds it again.
class EditView {
public:
    EditView();
    ~EditView();

    // Builds the level; false, with every content fault, when it does not build (the old picture
    // is gone then too, so the caller builds the last good document again).
    bool Build(const Json& level, const std::string& file, ContentErrors& errors);

    World& world() { return *m_world; }
    Camera* camera() const { return m_camera; }
    // The editor's view: its centre and half its height in world units.
    void SetView(Vec2 center, float halfHeight);

    // The built objects of the level's parts, one per part of the document, in its order.
    size_t PartCount() const { return m_parts.size(); }
    SceneObject* Part(size_t index) const { return index < m_parts.size() ? m_parts[index] : nullptr; }
    // What the part covers: everything it draws and collides with; a small square round its
    // origin when it has neither (a container, a marker).
    Bounds PartBounds(size_t index) const;
    // Whether the part draws anything of its own; invisible parts get a mark from the editor.
    bool PartDraws(size_t index) const;
    // The topmost part under a world point (the smallest that contains it), or -1.
    int Pick(Vec2 point) const;

    // Draws one frame into `renderer` (the screen size must be set for the camera's aspect).
    void Render(Renderer& renderer);

private:
    std::unique_ptr<World> m_world;
    Camera* m_camera = nullptr;
    std::vector<SceneObject*> m_parts;
};

} // namespace kast::editor
