#pragma once

#include "platform/core/object.h"
#include "platform/core/transform.h"
#include "platform/core/world.h"
#include "platform/render/draw_list.h"
#include "platform/render/layer_cache.h"
#include "platform/render/renderer.h"

#include <cstdint>
#include <unordered_map>
#include <vector>

namespace kast {

class Canvas;
class Renderer;
class UIComponent;
class Widget;
struct UIDrawContext;
struct UILook;

// Draws every active canvas over the world and hands the pointer to the UI: the topmost widget
// under a press that blocks the pointer takes it, and the nearest control up its tree that
// accepts presses receives the press, its drags and its release. The game's own touch input
// asks ConsumedPointer() and ignores presses the UI took.
//
// World::Render draws it after the world's renderers (RenderOrder), so the app needs no call of
// its own. On a renderer that keeps layers, each frame is first recorded; what every widget draws
// is compared with last frame, and the widgets that did not change come from one cached picture. Pointer routing runs once per frame, at the first question asked in the frame or, if
// nobody asks, after LateUpdate.
class UISystem : public WorldSystem {
public:
    static constexpr int kRenderOrder = 1000;      // after the world
    static constexpr float kDragThreshold = 12.0f; // canvas units a press moves before a scroll view takes it

    static UISystem& Of(World& world);

    void Render(Renderer& renderer) override;
    int RenderOrder() const override { return kRenderOrder; }
    void LateFrame() override;

    // The pointer is over a widget that blocks it, on any active canvas.
    bool PointerOverUI();
    // This frame's pointer press, drag or release belongs to a press that began on the UI.
    bool ConsumedPointer();
    // The topmost blocking widget under a screen point (Input's pixels, origin bottom left).
    Widget* HitTest(Vec2 screen);
    // The control receiving the current press, or nullptr.
    UIComponent* pressHandler() const;

    // Routes this frame's pointer now, if not yet done this frame.
    void Route();

    void Add(Canvas& canvas);
    void Remove(Canvas& canvas);
    // Active canvases in draw order: sortOrder, then the order they were enabled in.
    std::vector<Canvas*> canvases() const;

private:
    struct Hit {
        Widget* widget = nullptr;
        Canvas* canvas = nullptr;
    };
    struct Press {
        bool active = false;
        Ref<Canvas> canvas;
        Ref<UIComponent> handler;
        Ref<UIComponent> dragParent; // a scroll view around the handler that may take the drag
        Vec2 start;
        Vec2 last;
    };

    Hit FindHit(Vec2 screen);
    void HitNode(SceneObject& o, const Affine2& parent, bool isRoot, float alpha, const Bounds* clip, Vec2 p,
                 Widget*& best);
    void DrawNode(SceneObject& o, const Affine2& parent, bool isRoot, float alpha, Color tint,
                  UIDrawContext& base);
    // Records one component's drawing as an item, or puts back the one it made last under the
    // same key.
    DrawList::Item Record(UIComponent& c, const UIDrawContext& ctx);
    void BeginPress(Vec2 screen);
    void DragPress(Vec2 screen);
    void EndPress(Vec2 screen);
    void CancelPress();

    std::vector<Canvas*> m_canvases;
    uint64_t m_nextSequence = 0;
    uint64_t m_routedFrame = UINT64_MAX;
    bool m_consumed = false;
    Press m_press;
    std::vector<ScreenRect> m_clipStack;
    Affine2 m_canvasToPixels; // of the canvas being drawn
    Canvas* m_hitCanvas = nullptr; // of the hit test under way
    // The frame as recorded: one item per component's draw, and the picture of the still ones.
    bool m_recording = false;
    DrawList m_list;
    std::vector<DrawList::Item> m_recorded;
    std::vector<uint64_t> m_itemIds; // the component that drew each recorded item
    std::vector<LayerCache::Item> m_items;
    LayerCache m_cache{3};
    // Each component's last drawing, by component, with the key it was made under.
    struct KeptDrawing {
        uint64_t key = 0;
        bool valid = false;
        uint64_t frame = 0; // the last recording that drew it
        DrawList::Kept drawing;
    };
    std::unordered_map<uintptr_t, KeptDrawing> m_kept;
    uint64_t m_keptFor = 0; // the renderer they were drawn for
    uint64_t m_keptFrame = 0;
};

} // namespace kast
