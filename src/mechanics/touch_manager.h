#pragma once

#include "mechanics/stick_barrier.h"
#include "platform/core/component.h"
#include "platform/core/fields.h"
#include "platform/render/camera.h"
#include "platform/render/trail_renderer.h"

namespace kast {

// The play scene's only input handler. While a level is played, whatever pin or rope segment the
// finger passes over is acted on: a pin (its bar or its ring) starts moving in its own direction,
// a rope is cut. On
// levels that ask for it a thin trail follows the finger. There are no gestures: only where the
// finger went matters.
class TouchManager : public Component {
public:
    Color trailColor{1.0f, 0.0f, 0.38f, 1.0f};
    float distanceFromCamera = 5.0f; // depth of the trail in front of its camera (kept for content)
    float startWidth = 0.01f;        // world units, at the finger
    float endWidth = 0.0f;           // world units, at the tail
    float trailTime = 0.14f;         // seconds a trail point lives
    int lmTouch;                     // layer mask of what the finger's cast sees
    Ref<Camera> thisCamera;          // places the trail; the main camera when empty
    Ref<Transform> trailTransform;   // the trail's object, made on the first frame
    Ref<TrailRenderer> trail;
    bool cutOn = false; // a press began during play and has not been released
    Vec2 oldMouse;      // the finger's world point at the previous sample
    Vec2 currentMouse;  // and at this one

    TouchManager();

    // Puts the trail at the world point under a screen point (pixels, origin bottom left).
    void MoveTrailToCursor(Vec2 screenPosition);
    // Starts the pin unless it is already moving (a free pin also leaves the key-pin list);
    // true when it started.
    static bool StartPin(StickBarrier& pin);
    // The pin a collider the finger touched stands for: a pin's bar (tagged "StickBarrie") or the
    // grip around its ring; nullptr for anything else.
    static StickBarrier* PinOf(SceneObject& touched);

    void Describe(Fields& f) override;
    // First frame: makes the hidden "Mouse Trail" object.
    void Start() override;
    // Every frame during play: press, hold and release of the primary pointer.
    void Update(float dt) override;

private:
    Vec2 PointerWorld() const;
    // The first collider on the finger's path since the last sample; acts on a pin or a rope.
    void CastAlongFinger(bool cutRopes);
};

} // namespace kast
