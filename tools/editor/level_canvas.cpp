/*
 * Turns the mouse into view moves, selections and document edits, and draws the marks over the
 * rendered level. Draw runs first: it stores the view rectangle and texture size that the
 * coordinate conversions, the mouse handling and RenderWorld all read. A press picks a drag kind,
 * and while it lasts DraggedDoc builds a trial document from the copy taken at the press and hands
 * it to Preview. FinishDrag commits the result once, on release. While a play session exists, the
 * mouse goes to the session and neither editing nor overlays run.
 */
#include "editor/level_canvas.h"

#include "editor/editor_app.h"
#include "editor/part_edits.h"
#include "level_tool/validate.h"
#include "platform/core/scene_object.h"
#include "platform/input/input.h"
#include "platform/render/camera.h"

#include <SDL.h>
#include <imgui.h>

#include <algorithm>
#include <cmath>

namespace kast::editor {

namespace {

constexpr float kPlayWidth = 5.625f;   // the play width every screen shows
constexpr float kHandle = 6.0f;        // half a handle's size, window points
constexpr float kRotateReach = 26.0f;  // the turning handle's distance above a part, window points
constexpr float kRotateStep = 15.0f;   // degrees a snapped turn moves by
constexpr float kMinPart = 0.05f;      // the smallest wall a resize leaves, world units

ImU32 Rgba(int r, int g, int b, int a = 255) { return IM_COL32(r, g, b, a); }

// The colour of a heap's matter, for the mark of a container.
ImU32 MatterColor(const std::string& prefab) {
    // Substring tests run from top to bottom and the first hit wins, so a name holding two of
    // these words takes the earlier colour. A name with none of them gets the last one.
    if (prefab.find("water") != std::string::npos) {
        return Rgba(61, 165, 244);
    }
    if (prefab.find("lava") != std::string::npos) {
        return Rgba(255, 90, 31);
    }
    if (prefab.find("gems") != std::string::npos) {
        return Rgba(240, 200, 60);
    }
    if (prefab.find("gas") != std::string::npos) {
        return Rgba(124, 252, 0);
    }
    return Rgba(122, 110, 102);
}

} // namespace

// Both axes share one scale, set by the height: 2 * halfHeight units fill m_h points. With m_h 700
// and halfHeight 7 that is 50 points a unit, so a point 2 units above the centre lands 100 points
// above the middle. World y grows upward and window y downward, hence the minus.
Vec2 LevelCanvas::WorldToWindow(Vec2 world) const {
    const float ppu = m_h / (2.0f * halfHeight);
    return {m_x + m_w * 0.5f + (world.x - center.x) * ppu, m_y + m_h * 0.5f - (world.y - center.y) * ppu};
}

// The exact inverse of WorldToWindow; a change to the scale or signs in one must be made in the
// other, or clicks land beside what is drawn.
Vec2 LevelCanvas::WindowToWorld(Vec2 window) const {
    const float ppu = m_h / (2.0f * halfHeight);
    return {center.x + (window.x - m_x - m_w * 0.5f) / ppu, center.y - (window.y - m_y - m_h * 0.5f) / ppu};
}

Vec2 LevelCanvas::PlayWorldToWindow(Vec2 world) const {
    const Camera* cam = Camera::main();
    if (cam == nullptr) {
        return WorldToWindow(world);
    }
    const Vec2 screen = cam->WorldToScreenPoint(world); // pixels of the view, from its bottom left
    // Pixels become points, and y is measured up from the bottom edge. At 2 pixels a point, a
    // screen y of 200 lies 100 points above the bottom of the view.
    return {m_x + screen.x / m_pixelsPerPoint, m_y + m_h - screen.y / m_pixelsPerPoint};
}

Vec2 LevelCanvas::Snapped(const EditorApp& app, Vec2 world) const {
    // This test also keeps a zero grid out of the division below.
    if (!app.snap || app.grid <= 0.0f) {
        return {static_cast<float>(Tidy(world.x)), static_cast<float>(Tidy(world.y))};
    }
    // With a grid of 0.25, 1.4 is 5.6 steps, rounds to 6 and gives 1.5.
    auto s = [&app](float v) { return static_cast<float>(Tidy(std::round(v / app.grid) * app.grid)); };
    return {s(world.x), s(world.y)};
}

void LevelCanvas::ResetView() {
    center = {0.0f, 0.0f};
    // The 9:21 frame reaches 2.8125 * 21 / 9 = 6.5625 units from the centre, so 7 leaves a small
    // margin.
    halfHeight = 7.0f;
}

void LevelCanvas::Draw(EditorApp& app) {
    ImVec2 origin = ImGui::GetCursorScreenPos();
    ImVec2 avail = ImGui::GetContentRegionAvail();
    // A collapsed panel can report a size of zero or less; the floor keeps the height, and so the
    // points per unit that the conversions divide by, above zero.
    avail.x = std::max(avail.x, 32.0f);
    avail.y = std::max(avail.y, 32.0f);
    m_playing = app.play() != nullptr;
    if (m_playing) {
        // The game plays in a phone's 9:16, as the solver plays it, centred in the view.
        float h = avail.y;
        float w = h * 9.0f / 16.0f;
        // Full height is tried first, and the width rules only when that is too wide. A 360 by 800
        // panel would need 450 across, so it gets 360 by 640 with 80 points free above and below.
        if (w > avail.x) {
            w = avail.x;
            h = w * 16.0f / 9.0f;
        }
        m_x = origin.x + (avail.x - w) * 0.5f;
        m_y = origin.y + (avail.y - h) * 0.5f;
        m_w = w;
        m_h = h;
    } else {
        m_x = origin.x;
        m_y = origin.y;
        m_w = avail.x;
        m_h = avail.y;
    }
    int outW = 0;
    int winW = 0;
    int winH = 0;
    SDL_GetRendererOutputSize(app.renderer().sdl(), &outW, nullptr);
    SDL_GetWindowSize(app.window(), &winW, &winH);
    // On a dense display the renderer has more pixels than the window has points: 2560 over 1280
    // gives 2. A window of no width falls back to 1 instead of dividing by zero.
    m_pixelsPerPoint = winW > 0 ? static_cast<float>(outW) / static_cast<float>(winW) : 1.0f;
    m_texW = std::max(16, static_cast<int>(m_w * m_pixelsPerPoint));
    m_texH = std::max(16, static_cast<int>(m_h * m_pixelsPerPoint));
    app.renderer().SetViewSize(m_texW, m_texH);

    ImGui::SetCursorScreenPos(ImVec2(m_x, m_y));
    ImGui::Image(static_cast<ImTextureID>(app.renderer().texture()), ImVec2(m_w, m_h));
    // ImGui answers for the item submitted last, so this must directly follow the Image call.
    const bool hovered = ImGui::IsItemHovered();
    app.RecordControl("LevelView", {m_x, m_y, m_w, m_h});
    if (m_playing) {
        PlayMouse(app, hovered);
    } else {
        EditMouse(app, hovered);
        DrawOverlays(app);
    }
}

void LevelCanvas::RenderWorld(EditorApp& app) {
    // The size comes from the latest Draw and is set before either render call. A play session
    // takes precedence over the edit view, which is given centre and zoom afresh on each call, so
    // pan and zoom only have to change the two fields.
    Screen::width = m_texW;
    Screen::height = m_texH;
    if (PlaySession* play = app.play()) {
        play->Render(app.renderer());
    } else if (EditView* view = app.view()) {
        view->SetView(center, halfHeight);
        view->Render(app.renderer());
    }
}

// ---- play ----

void LevelCanvas::PlayMouse(EditorApp& app, bool hovered) {
    ImGuiIO& io = ImGui::GetIO();
    // Undoes the last step of PlayWorldToWindow: window points become view pixels counted from the
    // bottom left.
    const Vec2 screen{(io.MousePos.x - m_x) * m_pixelsPerPoint, (m_y + m_h - io.MousePos.y) * m_pixelsPerPoint};
    PlaySession* play = app.play();
    // Only the press has to be over the view. After that m_fingerDown carries the touch, so moves
    // and the release still reach the session when the mouse has left the image.
    if (hovered && ImGui::IsMouseClicked(0)) {
        play->PointerDown(screen);
        m_fingerDown = true;
    } else if (m_fingerDown && io.MouseDown[0]) {
        play->PointerMove(screen);
    }
    if (m_fingerDown && !io.MouseDown[0]) {
        play->PointerUp(screen);
        m_fingerDown = false;
    }
}

// ---- editing ----

bool LevelCanvas::OnHandle(const EditorApp& app, Vec2 window, Drag& kind) const {
    if (app.selection().size() != 1 || app.view() == nullptr) {
        return false;
    }
    const size_t part = app.selection().front();
    const Bounds b = app.view()->PartBounds(part);
    // Largest x with smallest y is the bottom right corner on screen, where DrawOverlays puts the
    // square.
    const Vec2 corner = WorldToWindow({b.max.x, b.min.y});
    const Vec2 top = WorldToWindow({b.Center().x, b.max.y});
    Vec2 size;
    bool circle = false;
    const Json& parts = Parts(app.document().doc());
    // Parts without a size offer no resizing. This test comes before the turning handle, so the
    // corner wins where the two overlap. Distances are in window points, which keeps the handles
    // equally easy to hit at any zoom, with 2 points of slack around the drawn square.
    if (part < parts.size() && PartSize(parts[part], size, circle) &&
        std::abs(window.x - corner.x) <= kHandle + 2 && std::abs(window.y - corner.y) <= kHandle + 2) {
        kind = Drag::Resize;
        return true;
    }
    const float dx = window.x - top.x;
    // Window y grows downward, so the handle above the part has the smaller y.
    const float dy = window.y - (top.y - kRotateReach);
    if (dx * dx + dy * dy <= (kHandle + 3) * (kHandle + 3)) {
        kind = Drag::Rotate;
        return true;
    }
    return false;
}

Json LevelCanvas::DraggedDoc(const EditorApp& app) const {
    // Each call starts again from the document as it was at the press and applies the whole drag,
    // so rounding does not build up from one mouse move to the next.
    Json doc = m_dragBase;
    switch (m_drag) {
    case Drag::Move: {
        Vec2 delta = m_dragTo - m_dragFrom;
        if (app.snap && !m_dragParts.empty() && m_dragParts.front() < PartCount(doc)) {
            // The first part lands on the grid; the others keep their places around it.
            const Vec2 from = PartPosition(Parts(doc)[m_dragParts.front()]);
            // With a grid of 0.5, a first part at 1.2 dragged by 0.9 aims for 2.1 and snaps to
            // 2.0. The shared delta becomes 0.8, so a second part at 3.3 goes to 4.1, off the grid
            // but at the same distance from the first.
            delta = Snapped(app, from + delta) - from;
        }
        MoveParts(doc, m_dragParts, delta);
        break;
    }
    case Drag::Resize: {
        if (m_dragParts.empty()) {
            break;
        }
        const Vec2 at = PartPosition(Parts(doc)[m_dragParts.front()]);
        const Vec2 to = Snapped(app, m_dragTo);
        // Boxes and circles are centred on their origin: the corner sets half the size. A turned
        // part measures the corner in its own turned frame.
        const float rad = -PartRotation(Parts(doc)[m_dragParts.front()]) * 3.14159265f / 180.0f;
        const Vec2 d = to - at;
        // Turns the offset back by the part's own rotation. For a part at the origin turned by 90
        // degrees, a corner dragged to (1, 3) becomes (3, -1) in its frame, which makes the size 6
        // by 2.
        const Vec2 local{d.x * std::cos(rad) - d.y * std::sin(rad), d.x * std::sin(rad) + d.y * std::cos(rad)};
        // The absolute value lets the corner cross the centre without giving a negative size, and
        // kMinPart stops a side from collapsing to nothing.
        ResizePart(doc, m_dragParts.front(),
                   {std::max(kMinPart, 2.0f * std::abs(local.x)), std::max(kMinPart, 2.0f * std::abs(local.y))});
        break;
    }
    case Drag::Rotate: {
        if (m_dragParts.empty()) {
            break;
        }
        Json& part = Parts(doc)[m_dragParts.front()];
        const Vec2 at = PartPosition(part);
        const Vec2 d = m_dragTo - at;
        // A pointer straight above the part gives 90 - 90 = 0 degrees, and one straight to its
        // right gives -90.
        float degrees = std::atan2(d.y, d.x) * 180.0f / 3.14159265f - 90.0f; // the handle starts above
        if (app.snap) {
            // 52 degrees is 3.47 steps, rounds to 3 and becomes 45.
            degrees = std::round(degrees / kRotateStep) * kRotateStep;
        }
        // The angle above is absolute but RotateParts is given a turn, so the part's present
        // rotation is taken off: from 30 to 45 passes 15.
        RotateParts(doc, m_dragParts, degrees - PartRotation(part));
        break;
    }
    default:
        break;
    }
    return doc;
}

// The order matters: zoom, then a running pan, then a new left press, then the drag under way. The
// world point is worked out before the zoom and still holds after it, because zooming keeps the
// point under the mouse in place.
void LevelCanvas::EditMouse(EditorApp& app, bool hovered) {
    ImGuiIO& io = ImGui::GetIO();
    const Vec2 mouse{io.MousePos.x, io.MousePos.y};
    const Vec2 world = WindowToWorld(mouse);
    EditView* view = app.view();

    if (hovered && io.MouseWheel != 0.0f) {
        // Zoom about the point under the mouse.
        const float factor = std::pow(0.85f, io.MouseWheel);
        const float next = std::clamp(halfHeight * factor, 1.0f, 30.0f);
        // Uses the ratio after clamping, so at either zoom limit it is 1 and the centre stays put.
        // One wheel notch in from 7 gives 5.95, and the centre moves to 0.85 of its distance from
        // the mouse.
        center = world + (center - world) * (next / halfHeight);
        halfHeight = next;
    }
    if (hovered && (ImGui::IsMouseClicked(1) || ImGui::IsMouseClicked(2)) && m_drag == Drag::None) {
        m_drag = Drag::Pan;
        m_panFrom = mouse;
        m_centerFrom = center;
    }
    if (m_drag == Drag::Pan) {
        const float ppu = m_h / (2.0f * halfHeight);
        // Measured in window points from the start of the pan, since world points under the mouse
        // shift as the centre moves. At 50 points a unit, dragging down by 50 raises the centre by
        // 1 and the picture follows the mouse.
        center = m_centerFrom + Vec2{-(mouse.x - m_panFrom.x) / ppu, (mouse.y - m_panFrom.y) / ppu};
        if (!io.MouseDown[1] && !io.MouseDown[2]) {
            m_drag = Drag::None;
        }
        // Leaving here keeps a left press during a pan from selecting or placing anything.
        return;
    }

    if (hovered && ImGui::IsMouseClicked(0) && m_drag == Drag::None && view != nullptr) {
        // An armed part takes the press before handles and picking are looked at.
        if (const PaletteEntry* entry = app.armed()) {
            const Vec2 at = Snapped(app, world);
            size_t added = 0;
            // The index is filled in by the edit itself, so it is used only when Commit reports
            // success.
            if (app.Commit("Place " + entry->label, [&](Json& d) { added = AddPart(d, entry->node, at); })) {
                app.Select({added});
            }
            if (!io.KeyShift) {
                app.Arm(nullptr); // shift keeps placing the same part
            }
            return;
        }
        Drag handle = Drag::None;
        m_dragBase = app.document().doc();
        // Both ends start at the press, so the first preview waits until the mouse has moved.
        m_dragFrom = m_dragTo = world;
        // Handles are tried before picking because they sit at or beyond the part's edge, where
        // the same press could pick another part or empty space.
        if (OnHandle(app, mouse, handle)) {
            m_drag = handle;
            m_dragParts = app.selection();
            return;
        }
        const int picked = view->Pick(world);
        const bool adding = io.KeyShift || io.KeyCtrl;
        std::vector<size_t> selection = app.selection();
        if (picked >= 0) {
            const size_t p = static_cast<size_t>(picked);
            const bool chosen = std::find(selection.begin(), selection.end(), p) != selection.end();
            if (adding) {
                if (chosen) {
                    std::erase(selection, p);
                } else {
                    selection.push_back(p);
                }
            } else if (!chosen) {
                // Only a part not yet chosen replaces the selection. A plain press on a chosen one
                // keeps the whole group, so it can be dragged by any member.
                selection = {p};
            }
            app.Select(selection);
            m_drag = chosen || !adding ? Drag::Move : Drag::None;
            m_dragParts = app.selection();
        } else {
            if (!adding) {
                app.Select({});
            }
            m_drag = Drag::Box;
        }
        return;
    }

    if (m_drag == Drag::None) {
        return;
    }
    // Building a trial document copies the whole level, so it is done only when the point has
    // changed. A box selection changes no document and just needs the new end point stored below.
    if (m_drag != Drag::Box && world != m_dragTo) {
        m_dragTo = world;
        app.Preview(DraggedDoc(app));
    }
    m_dragTo = world;
    // Hovering is not asked for here, so a drag goes on outside the view and ends wherever the
    // button comes up.
    if (!io.MouseDown[0]) {
        FinishDrag(app);
    }
}

void LevelCanvas::FinishDrag(EditorApp& app) {
    const Drag drag = m_drag;
    // Must be built before m_drag is cleared: DraggedDoc switches on it and would otherwise return
    // the starting document unchanged.
    const Json done = drag == Drag::Box ? Json() : DraggedDoc(app);
    m_drag = Drag::None;
    if (drag == Drag::Box) {
        EditView* view = app.view();
        if (view == nullptr) {
            return;
        }
        // A box can be dragged in any direction, so the corners are sorted into a proper minimum
        // and maximum.
        Bounds box{{std::min(m_dragFrom.x, m_dragTo.x), std::min(m_dragFrom.y, m_dragTo.y)},
                   {std::max(m_dragFrom.x, m_dragTo.x), std::max(m_dragFrom.y, m_dragTo.y)}};
        std::vector<size_t> selection = app.selection();
        for (size_t i = 0; i < view->PartCount(); ++i) {
            // Overlapping is enough, the part need not lie fully inside. Parts already chosen,
            // kept by a press with shift or ctrl, are not added twice.
            if (box.Overlaps(view->PartBounds(i)) && std::find(selection.begin(), selection.end(), i) == selection.end()) {
                selection.push_back(i);
            }
        }
        app.Select(selection);
        return;
    }
    app.EndPreview();
    if (done == app.document().doc()) {
        return;
    }
    // Box has returned above, and EditMouse does not come here for None or Pan, so the last case
    // can only be Rotate.
    const char* label = drag == Drag::Move ? "Move" : drag == Drag::Resize ? "Resize" : "Rotate";
    app.Commit(label, [&done](Json& d) { d = done; });
}

void LevelCanvas::DrawOverlays(EditorApp& app) {
    ImDrawList* draw = ImGui::GetWindowDrawList();
    draw->PushClipRect(ImVec2(m_x, m_y), ImVec2(m_x + m_w, m_y + m_h), true);
    auto pt = [this](Vec2 w) {
        Vec2 p = WorldToWindow(w);
        return ImVec2(p.x, p.y);
    };
    auto rect = [&](float x0, float y0, float x1, float y1, ImU32 color, float thickness) {
        // AddRect takes the upper left corner first, which in world terms is the smallest x with
        // the largest y.
        draw->AddRect(pt({x0, y1}), pt({x1, y0}), color, 0.0f, 0, thickness);
    };
    const float ppu = m_h / (2.0f * halfHeight);
    // Lines closer than 6 points are left out, and below 12 only every second one is drawn. A grid
    // of 0.25 shows fully at 50 points a unit (12.5), every 0.5 at 30 (7.5) and not at all at 20
    // (5). The test also fails for a grid of zero, which would keep the loops from advancing.
    if (app.snap && app.grid * ppu >= 6.0f) {
        // Grid lines every grid step, stronger every whole unit.
        const Vec2 lo = WindowToWorld({m_x, m_y + m_h});
        const Vec2 hi = WindowToWorld({m_x + m_w, m_y});
        const float step = app.grid * ppu >= 12.0f ? app.grid : app.grid * 2.0f;
        for (float x = std::floor(lo.x / step) * step; x <= hi.x; x += step) {
            // Repeated adding leaves x slightly off whole numbers, so a small tolerance decides
            // what counts as a unit line.
            const bool unit = std::abs(x - std::round(x)) < 1e-3f;
            draw->AddLine(pt({x, lo.y}), pt({x, hi.y}), Rgba(255, 255, 255, unit ? 40 : 14));
        }
        for (float y = std::floor(lo.y / step) * step; y <= hi.y; y += step) {
            const bool unit = std::abs(y - std::round(y)) < 1e-3f;
            draw->AddLine(pt({lo.x, y}), pt({hi.x, y}), Rgba(255, 255, 255, unit ? 40 : 14));
        }
    }
    if (app.showFrames) {
        // What phones show: the whole width always; 9:16 shows 10 units of height, 9:21 more,
        // 3:4 less. The play area keeps clear of the label at the top and the banner below.
        const float half = kPlayWidth * 0.5f;
        // Half the play width is 2.8125, so 9:16 reaches exactly 2.8125 * 16 / 9 = 5 units up and
        // down, and 3:4 reaches 3.75.
        rect(-half, -5.0f, half, 5.0f, Rgba(255, 255, 255, 190), 2.0f);
        rect(-half, -half * 21.0f / 9.0f, half, half * 21.0f / 9.0f, Rgba(255, 255, 255, 70), 1.0f);
        rect(-half, -half * 4.0f / 3.0f, half, half * 4.0f / 3.0f, Rgba(255, 220, 120, 110), 1.0f);
        rect(level_tool::PlayArea::kMinX, level_tool::PlayArea::kMinY, level_tool::PlayArea::kMaxX,
             level_tool::PlayArea::kMaxY, Rgba(120, 220, 120, 120), 1.0f);
        draw->AddText(pt({-half, 5.0f}), Rgba(255, 255, 255, 190), " 9:16");
        draw->AddText(pt({-half, half * 21.0f / 9.0f}), Rgba(255, 255, 255, 110), " 9:21");
        draw->AddText(pt({-half, half * 4.0f / 3.0f}), Rgba(255, 220, 120, 150), " 3:4");
        draw->AddText(pt({level_tool::PlayArea::kMinX, level_tool::PlayArea::kMaxY}), Rgba(120, 220, 120, 170),
                      " play area");
    }
    EditView* view = app.view();
    const Json& parts = Parts(app.document().doc());
    if (view != nullptr) {
        // View and document are read by the same index, so the loop stops at the shorter of the
        // two.
        for (size_t i = 0; i < view->PartCount() && i < parts.size(); ++i) {
            const Json& part = parts[i];
            const std::string prefab = part.value("prefab", std::string());
            const Bounds b = view->PartBounds(i);
            const ImVec2 c = pt(b.Center());
            if (prefab.find("container_") != std::string::npos) {
                // The picture shows a heap as the bake fills it; the mark keeps its centre and count.
                const int count = part.contains("override") ? part["override"].value("", Json::object())
                                                                  .value("SpawnObject", Json::object())
                                                                  .value("totalGems", 0)
                                                            : 0;
                const ImVec2 at = pt(PartPosition(part));
                draw->AddCircleFilled(at, 4.0f, MatterColor(prefab));
                draw->AddCircle(at, 5.0f, Rgba(255, 255, 255, 200));
                // Every missing key on the way to the count yields an empty object or 0, so a
                // container without an override shows its dot and no number.
                if (count > 0) {
                    draw->AddText(ImVec2(at.x + 7, at.y - 16), Rgba(255, 255, 255, 220), std::to_string(count).c_str());
                }
            } else if (!view->PartDraws(i)) {
                // Markers and managers draw nothing in the game; the editor marks them.
                const float r = 7.0f;
                draw->AddQuadFilled(ImVec2(c.x, c.y - r), ImVec2(c.x + r, c.y), ImVec2(c.x, c.y + r),
                                    ImVec2(c.x - r, c.y), Rgba(160, 200, 255, 150));
                const bool right = prefab.find("right") != std::string::npos;
                const bool left = prefab.find("left") != std::string::npos;
                if (right || left) {
                    // A negative x scale mirrors the arrow: a "right" part scaled by -1 points
                    // left. The scale also stretches the arrow's reach.
                    const float dir = (right ? 1.0f : -1.0f) * (part.contains("scale") ? part["scale"][0].get<float>() : 1.0f);
                    draw->AddTriangleFilled(ImVec2(c.x + dir * 16, c.y), ImVec2(c.x + dir * 6, c.y - 6),
                                            ImVec2(c.x + dir * 6, c.y + 6), Rgba(160, 200, 255, 220));
                }
                draw->AddText(ImVec2(c.x + 9, c.y - 7), Rgba(200, 220, 255, 200), part.value("name", std::string()).c_str());
            }
            // A free pin slides to its end and back.
            if (part.contains("override")) {
                // value() returns a copy, and binding it to a const reference keeps that copy
                // alive to the end of the block.
                const Json& fields = part["override"].value("", Json::object()).value("StickBarrier", Json::object());
                if (fields.value("_moveType", std::string()) == "FREE" && fields.contains("vEndPos")) {
                    const Vec2 to{fields["vEndPos"][0].get<float>(), fields["vEndPos"][1].get<float>()};
                    draw->AddLine(pt(PartPosition(part)), pt(to), Rgba(232, 179, 58, 200), 2.0f);
                    draw->AddCircle(pt(to), 5.0f, Rgba(232, 179, 58, 230), 0, 2.0f);
                }
            }
        }
        for (size_t i : app.selection()) {
            // The selection may hold an index that the view has no part for; it is skipped.
            if (i >= view->PartCount()) {
                continue;
            }
            const Bounds b = view->PartBounds(i);
            rect(b.min.x, b.min.y, b.max.x, b.max.y, Rgba(255, 200, 60), 2.0f);
            // The handles are drawn just for a single selection, as OnHandle demands, and their
            // positions must match the ones it tests.
            if (app.selection().size() == 1 && i < parts.size()) {
                Vec2 size;
                bool circle = false;
                if (PartSize(parts[i], size, circle)) {
                    const ImVec2 k = pt({b.max.x, b.min.y});
                    draw->AddRectFilled(ImVec2(k.x - kHandle, k.y - kHandle), ImVec2(k.x + kHandle, k.y + kHandle),
                                        Rgba(255, 200, 60));
                }
                const ImVec2 top = pt({b.Center().x, b.max.y});
                draw->AddLine(top, ImVec2(top.x, top.y - kRotateReach + kHandle), Rgba(255, 200, 60), 1.5f);
                draw->AddCircleFilled(ImVec2(top.x, top.y - kRotateReach), kHandle, Rgba(255, 200, 60));
            }
        }
    }
    if (m_drag == Drag::Box) {
        const ImVec2 a = pt(m_dragFrom);
        const ImVec2 b = pt(m_dragTo);
        // Sorted again after conversion, because the flip of y swaps which corner is the upper
        // one.
        draw->AddRectFilled(ImVec2(std::min(a.x, b.x), std::min(a.y, b.y)), ImVec2(std::max(a.x, b.x), std::max(a.y, b.y)),
                            Rgba(255, 200, 60, 40));
        draw->AddRect(ImVec2(std::min(a.x, b.x), std::min(a.y, b.y)), ImVec2(std::max(a.x, b.x), std::max(a.y, b.y)),
                      Rgba(255, 200, 60, 200));
    }
    if (const PaletteEntry* entry = app.armed(); entry != nullptr && ImGui::IsWindowHovered()) {
        const ImVec2 m = ImGui::GetIO().MousePos;
        // The same snapping as the placing click in EditMouse, so the ring shows where the part
        // will land.
        const Vec2 at = Snapped(app, WindowToWorld({m.x, m.y}));
        const ImVec2 p = pt(at);
        draw->AddCircle(p, 6.0f, Rgba(255, 255, 255, 220), 0, 2.0f);
        draw->AddText(ImVec2(p.x + 10, p.y + 6), Rgba(255, 255, 255, 220), entry->label.c_str());
    }
    draw->PopClipRect();
}

} // namespace kast::editor
