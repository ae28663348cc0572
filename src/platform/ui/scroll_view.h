#pragma once

#include "platform/core/object.h"
#include "platform/ui/ui_component.h"

namespace kast {

class Widget;

// A vertical list: the object's widget is the viewport, which clips what is drawn and hit inside
// it; `content` (a child, taller than the viewport) moves up and down under a drag, coasts on after
// a flick and springs back when pulled past either end. A drag that starts on a button inside
// the list becomes a scroll once it moves a little (the button lets go).
//
// The position runs from 1 with the content's top at the viewport's top to 0 with its bottom at
// the viewport's bottom. Motion runs on real time, so a paused game still scrolls.
class ScrollView : public UIComponent {
public:
    Ref<Widget> content;
    bool inertia = true;
    float decelerationRate = 0.135f; // share of the speed left after one second of coasting
    bool elastic = true;             // may be pulled past the ends, and springs back
    float elasticity = 0.1f;         // seconds the spring-back takes, roughly

    void Describe(Fields& f) override;

    // 1 top .. 0 bottom; 1 when the content fits inside the viewport.
    float verticalNormalizedPosition() const;
    // Jumps there at once (clamped to 0..1) and stops any motion.
    void SetVerticalNormalizedPosition(float position);
    // How far the content can move: its height beyond the viewport's, canvas units.
    float ScrollRange() const;
    // Canvas units the content is moved up from its top position (past 0 or the range while pulled).
    float offset() const { return m_offset; }
    float velocity() const { return m_velocity; } // canvas units per second, up positive
    bool dragging() const { return m_dragging; }

    void Start() override;
    void Update(float dt) override;
    bool ClipsChildren() const override { return true; }
    bool BlocksPointer() const override { return true; }
    bool AcceptsPointer() const override { return true; }
    bool KeepsDrag() const override { return true; }
    bool TakesChildDrags() const override { return true; }
    void OnPointerDown(const UIPointerEvent& e) override;
    void OnPointerDrag(const UIPointerEvent& e) override;
    void OnPointerUp(const UIPointerEvent& e) override;
    void OnPointerCancel() override { m_dragging = false; }

private:
    void EnsureStarted();
    float ToLocalY(Vec2 canvasPoint) const;
    float TopContentY() const; // the content's local y at offset 0
    void Apply();

    float m_offset = 0.0f;
    float m_velocity = 0.0f;
    bool m_dragging = false;
    bool m_started = false;
    float m_dragStartOffset = 0.0f;
    float m_pressY = 0.0f;
};

} // namespace kast
