#pragma once

#include <string>
#include <vector>

#include "platform/content/json_fields.h"
#include "platform/core/math.h"

namespace kast::editor {

class EditorApp;

// The level view in the middle of the editor: the level drawn by the game's renderer, the phone
// frames and the play area over it, the selection with its handles, and the mouse tools: click
// to select (shift or ctrl adds), drag a box to select many, drag parts to move them, the corner
// handle to resize a wall, the round handle to turn a part, the wheel to zoom, the right or
// middle button to pan, and a click to place the part armed in the palette. While the level
// plays, the mouse is the player's finger instead.
class LevelCanvas {
public:
    // Lays out the view inside the current panel window and handles the mouse over it.
    void Draw(EditorApp& app);
    // Draws the level (edited or played) into the view's texture.
    void RenderWorld(EditorApp& app);

    Vec2 WorldToWindow(Vec2 world) const;
    Vec2 WindowToWorld(Vec2 window) const;
    // Where the play camera shows a world point, in window points.
    Vec2 PlayWorldToWindow(Vec2 world) const;
    // The snapped world point for a window point.
    Vec2 Snapped(const EditorApp& app, Vec2 world) const;
    // Fits the tallest phone frame in the view.
    void ResetView();

    Vec2 center{0.0f, 0.0f};
    float halfHeight = 7.0f; // world units from the view's centre to its top

private:
    enum class Drag { None, Move, Box, Resize, Rotate, Pan };
    void EditMouse(EditorApp& app, bool hovered);
    void PlayMouse(EditorApp& app, bool hovered);
    void DrawOverlays(EditorApp& app);
    void FinishDrag(EditorApp& app);
    Json DraggedDoc(const EditorApp& app) const;
    bool OnHandle(const EditorApp& app, Vec2 window, Drag& kind) const;

    // The image of the view in window points, and its texture size in pixels.
    float m_x = 0;
    float m_y = 0;
    float m_w = 1;
    float m_h = 1;
    int m_texW = 16;
    int m_texH = 16;
    float m_pixelsPerPoint = 1.0f;
    bool m_playing = false;

    Drag m_drag = Drag::None;
    Vec2 m_dragFrom;       // world point where the drag began
    Vec2 m_dragTo;         // where it is now
    Vec2 m_panFrom;        // window point of a pan's start
    Vec2 m_centerFrom;
    Json m_dragBase;       // the document as the drag found it
    std::vector<size_t> m_dragParts;
    bool m_fingerDown = false;
};

} // namespace kast::editor
