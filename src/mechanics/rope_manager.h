#pragma once

#include "mechanics/rope_node.h"
#include "platform/core/component.h"
#include "platform/core/fields.h"
#include "platform/core/routine.h"

#include <vector>

namespace kast {

// The ropes of a level: cutting any segment of a rope makes the whole rope disappear, and what
// it held falls. A level with ropes shows the finger trail.
class RopeManager : public Component {
public:
    static inline RopeManager* Instance = nullptr;
    static constexpr float kHideDelay = 0.5f; // seconds before a rope removed by number goes

    std::vector<Ref<RopeNode>> ropeNode; // every rope segment of the level

    // Cuts the rope this segment belongs to: its hinge lets go and every segment under the same
    // rope parent goes.
    void UnUseRope(RopeNode* _ropeNote);
    // Removes every segment of rope number `_ropeIdex`, half a second from now.
    void UnUseRope(int _ropeIdex);
    Routine HideAllRope(int _index);

    void Describe(Fields& f) override { f("ropeNode", ropeNode); }
    template <class M> static void DescribeMethods(M& m) {
        m("UnUseRope", static_cast<void (RopeManager::*)(int)>(&RopeManager::UnUseRope));
    }
    void Awake() override;
    // First frame: the finger trail shows in a level with ropes.
    void Start() override;
    void OnDestroy() override;
};

} // namespace kast
