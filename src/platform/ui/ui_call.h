#pragma once

#include "platform/core/fields.h"
#include "platform/core/object.h"

#include <string>

namespace kast {

class SceneObject;

// A control's binding to a method by name: "on click, call OnNextLevel on the GameManager's
// object". In content: { "target": "gm", "method": "OnNextLevel", "argument": "" }.
struct UICall {
    Ref<SceneObject> target; // no target: the control's own object
    std::string method;
    std::string argument; // passed to methods that take one; empty: the control's own value, if any

    void Describe(Fields& f) {
        f("target", target);
        f("method", method);
        f("argument", argument);
    }

    // Sends the method to every component of the target that has it; logs when none has.
    // `value` stands in for an empty argument (a slider's value, a toggle's state).
    void Invoke(SceneObject& owner, const std::string& value = {}) const;
};

} // namespace kast
