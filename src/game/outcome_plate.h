#pragma once

#include "platform/core/component.h"
#include "platform/core/fields.h"
#include "platform/core/math.h"

namespace kast {

// A stand-in ending for layouts made before the hero and its goals exist (early fixture levels):
// a touch on the plate during play ends the level with a win or a loss through the layout, as
// the hero's win or death would. Real levels have no plates.
class OutcomePlate : public Component {
public:
    bool win = true;               // a win plate, or a loss plate
    Vec2 size{1.0f, 1.0f};         // the touch area, world units, centred on the object
    Ref<SceneObject> cameraTarget; // what the camera closes in on at the end (the hero's place)

    void Describe(Fields& f) override;
    template <class M> static void DescribeMethods(M& m) { m("Press", &OutcomePlate::Press); }

    // Ends the level as this plate says, when the level is being played.
    void Press();

    void Start() override;
    void Update(float dt) override;
};

} // namespace kast
