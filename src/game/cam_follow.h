#pragma once

#include "platform/core/component.h"
#include "platform/core/fields.h"

namespace kast {

class Camera;

// The play camera's close-up at the end of a level. Idle until the play controller hands it a
// target and switches following on; then, every frame, the view closes in on `camSize`, the
// camera pans towards the target, the end-of-level panel eases to its natural size, and on a win
// the panel's coin-fly element is revealed once the panel has nearly settled. Each step covers a
// fixed share of the remaining distance, so the motion slows as it closes in.
class CamFollow : public Component {
public:
    static constexpr float kPanelRate = 3.0f;    // the panel eases this many times faster
    static constexpr float kCoinFlyScale = 1.1f; // panel x scale at which the coins start to fly

    Ref<SceneObject> objectToFollow;
    Ref<Camera> _myCam;
    float speed = 2.0f;         // share of the remaining distance closed per second (times the frame time)
    float camSize = 2.5f;       // orthographic size to approach
    bool beginFollow = false;   // set by the play controller, never cleared
    float interpolation = 0.0f; // this frame's approach factor, speed x frame time
    Ref<SceneObject> PanelWin;

    void Describe(Fields& f) override;
    // After the level objects moved, so the camera tracks where the target is this frame.
    void LateUpdate(float dt) override;
};

} // namespace kast
