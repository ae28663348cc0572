#pragma once

#include "platform/core/component.h"
#include "platform/core/fields.h"
#include "platform/physics/hinge_joint_2d.h"
#include "platform/physics/rigid_body_2d.h"

namespace kast {

// One segment of a rope, hinged to the one above it. Tagged "Rope": the finger cuts it.
class RopeNode : public Component {
public:
    static constexpr const char* kTag = "Rope";

    Ref<RigidBody2D> _rig;
    Ref<HingeJoint2D> hingeJoin2D;
    int ropeIndex = 0;           // which rope of the level
    Ref<SceneObject> gRopeParent; // every child of this object is a segment of the same rope

    void Describe(Fields& f) override {
        f("_rig", _rig);
        f("hingeJoin2D", hingeJoin2D);
        f("ropeIndex", ropeIndex);
        f("gRopeParent", gRopeParent);
    }
    // Empty body and hinge fields mean the segment's own.
    void Awake() override {
        if (!_rig) {
            _rig = GetComponent<RigidBody2D>();
        }
        if (!hingeJoin2D) {
            hingeJoin2D = GetComponent<HingeJoint2D>();
        }
    }
};

} // namespace kast
