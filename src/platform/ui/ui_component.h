#pragma once

#include "platform/core/component.h"
#include "platform/core/transform.h"
#include "platform/render/renderer.h"

#include <vector>

namespace kast {

class Canvas;
class DrawHash;
class Widget;

// How one object of a UI tree is drawn: where its own space lands in pixels and what its
// ancestors multiply in. Built by the UI system for each object as it walks a canvas.
struct UIDrawContext {
    Renderer* renderer = nullptr;
    const Canvas* canvas = nullptr;
    // The object's space: canvas units, y up, origin at the object's pivot point.
    Affine2 localToCanvas;
    // The object's space to renderer pixels (origin top left, y down).
    Affine2 localToPixels;
    float pixelsPerUnit = 1.0f;     // renderer pixels per unit of the object's space (mean scale)
    float alpha = 1.0f;             // group alpha of the subtree, 0..1
    Color tint;                     // colour multiplier of the subtree (white changes nothing)
    const Widget* widget = nullptr; // the object's rectangle, if it has one

    // A colour as it shows here: tinted, alpha multiplied by the group alpha.
    Color Apply(Color c) const;
    Vec2 ToPixels(Vec2 local) const { return localToPixels.Apply(local); }

    // Narrows the renderer's clip to `rect` (intersected with the clip in force) until PopClip.
    void PushClip(const ScreenRect& rect) const;
    void PopClip() const;

    std::vector<ScreenRect>* clipStack = nullptr; // owned by the system that draws
};

// What a subtree looks like beyond its transform: a control's pressed or dimmed look.
struct UILook {
    float scale = 1.0f; // about the object's pivot point; drawing only, hit tests ignore it
    Color tint;         // multiplies the colours (rgb) and the alpha of the subtree

    // The greyed look of a control that is not interactable.
    void Dim();
    // Multiplies the colours by `k` (a held control).
    void Darken(float k);
};

// A pointer event in canvas units of the canvas the press began on.
struct UIPointerEvent {
    Vec2 position;       // where the pointer is now
    Vec2 pressPosition;  // where the press began
    Vec2 delta;          // movement since the previous event of this press
    bool inside = false; // the pointer is over the receiver's own rectangle
};

// The base of everything that draws or takes the pointer in a UI tree (images, labels, buttons,
// sliders, scroll views). Sits beside the object's Widget, which gives it its rectangle.
//
// Drawing walks each canvas parents first, children in order: later-drawn is on top. A press goes
// to the topmost widget under the pointer that blocks the pointer; from there the nearest control
// up the tree that accepts it receives the press, its drags and its release.
class UIComponent : public Component {
public:
    // The Widget on this object, or nullptr.
    Widget* widget() const;

    // Draws in the object's space; runs once per frame for each active, enabled component.
    virtual void Draw(const UIDrawContext& /*ctx*/) {}
    // Takes into `key` all of its own that Draw depends on, so that a drawing made with the same
    // key and the same context can be kept and drawn again without calling Draw; false (the
    // default) for a component that cannot say, as one that moves of itself. A class that draws
    // more than the one it derives from gives its own key.
    virtual bool DrawKey(DrawHash& /*key*/) const { return false; }
    // Adds this component's look to the subtree before anything of the object draws.
    virtual void AdjustLook(UILook& /*look*/) const {}
    // Children are drawn and hit only inside this object's rectangle (scroll views).
    virtual bool ClipsChildren() const { return false; }

    // A press on the object's rectangle stops here (and goes no further down to the game).
    virtual bool BlocksPointer() const { return false; }
    // Wants presses now (an interactable control).
    virtual bool AcceptsPointer() const { return false; }
    // Keeps a press however far it is dragged (sliders, scroll views); others yield a drag to
    // a scroll view around them.
    virtual bool KeepsDrag() const { return false; }
    // Takes over a drag that began on a control inside it (scroll views).
    virtual bool TakesChildDrags() const { return false; }

    virtual void OnPointerDown(const UIPointerEvent& /*e*/) {}
    // Every frame the pointer stays down, moved or not.
    virtual void OnPointerDrag(const UIPointerEvent& /*e*/) {}
    virtual void OnPointerUp(const UIPointerEvent& /*e*/) {}
    // The press went to someone else (a scroll view took the drag) or the control went away.
    virtual void OnPointerCancel() {}
};

} // namespace kast
